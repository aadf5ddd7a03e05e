#pragma once
// What the renderer draws, as scene data: meshes, materials, mesh renderers,
// cameras, particle effects and CPU-side textures. The GL backend (platform/gl/)
// uploads and draws them; headless runs keep them as data. Meshes, materials and
// textures are shared assets (shared_ptr) made once by content code.
#include "platform/maths.h"
#include "platform/scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// An RGBA8 image in memory; `version` grows on every change so the GPU copy follows.
class Texture {
public:
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint64_t version = 0;
  // Pixels that live outside memory (a browser's <video> element): when set, the GPU
  // copy is filled by this call, with the texture bound, instead of from `rgba` (which
  // may stay empty). `resized`: the GPU copy has not yet got this width and height.
  // False when it had nothing to give.
  std::function<bool(bool resized, bool srgb)> gpuSource;
  // Pixels made when first needed (generated art a headless run never draws): until
  // then `width` and `height` hold the size and `rgba` is empty. Run once, on the
  // thread that draws.
  std::function<void(Texture&)> painter;
  void Resize(int w, int h);
  void Touch() { ++version; }
  // Runs the painter if it has not run yet; true when `rgba` holds every pixel.
  bool EnsurePixels();
};

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Vec4 color{1, 1, 1, 1};
};

class Mesh {
public:
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  uint64_t version = 0;
};

class Material {
public:
  std::string name;
  Vec4 color{1, 1, 1, 1};
  std::shared_ptr<Texture> texture; // null: colour only
  bool lit = true;
  bool transparent = false;
  float rimLight = 0.25f; // soft edge highlight
  // When set, renderers with this material draw this mesh instead of their own, so
  // one material swap can change an accessory's shape as well as its colours.
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Component {
public:
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  bool castShadows = true;
};

class Camera : public Component {
public:
  float fieldOfView = 60.0f; // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.0f;
  Vec4 clearColor{0.55f, 0.75f, 0.95f, 1.0f};
  // Projection of a world point to screen pixels (x right, y up, origin bottom
  // left) for a screen of `screenSize`; z is the distance in front of the camera
  // (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
};

// A pooled particle effect: Play() restarts it where its object stands; it hides
// its object again when done if `hideWhenDone`.
class ParticleEffect : public Behaviour {
public:
  enum class Kind { Hit, Speed, Death, Splash, SkillReady, Confetti };
  Kind kind = Kind::Hit;
  float duration = 0.8f; // seconds
  Vec4 color{1, 1, 1, 1};
  int particleCount = 16;
  bool loop = false;
  bool hideWhenDone = false;
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float elapsed() const { return elapsed_; }
  uint32_t seed() const { return seed_; }

  void OnEnable() override;
  void OnUpdate() override;

private:
  bool playing_ = false;
  float elapsed_ = 0;
  uint32_t seed_ = 0;
};
