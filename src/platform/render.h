#pragma once
// What the renderer draws, as scene data: meshes, materials, mesh renderers,
// cameras, particle effects and CPU-side textures. The GL backend (platform/gl/)
// uploads and draws them; headless runs keep them as data. Meshes, materials and
// textures are shared assets (shared_ptr) made once by content code.
#include "platform/maths.h"
#include "platform/scene.h"

#include <array>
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
  // Pixels the painter can make again (generated art, read back from its cache): once
  // the GPU has them the memory copy is let go, and the painter is kept to make them
  // again should anything ask (`version` stays: the picture is the same).
  bool remakeable = false;
  void Resize(int w, int h);
  void Touch() { ++version; }
  // Runs the painter if it has not run yet; true when `rgba` holds every pixel.
  bool EnsurePixels();
  // Lets the memory copy go when the painter can make it again (see `remakeable`).
  void ReleasePixels();

private:
  std::function<void(Texture&)> remake_;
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
  // Drawn after the whole scene instead of with it, over everything, hidden only by the
  // renderers that cover overlays: a marker that shows through whatever stands in front
  // of it but its own object (the player's ring through the bots crowding it).
  bool overlay = false;
  bool coversOverlays = false; // drawn as usual, and hides the overlays behind it
};

class Camera : public Component {
public:
  float fieldOfView = 60.0f; // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.0f;
  Vec4 clearColor{0.55f, 0.75f, 0.95f, 1.0f};
  bool cloudSea = false; // below the horizon the sky shows a sea of clouds far below
  // The picture may be drawn from beside the object's own pose: framing moves what
  // the player sees, never the object, whose position and yaw play reads. The
  // defaults draw from the object.
  Vec3 viewOffset{0.0f};             // world units, added to the object's position
  Quat viewTurn = maths::Identity(); // world rotation, applied after the object's
  float viewZoom = 1.0f;             // divides the field of view's tangent: > 1 narrows it
  Vec2 viewShift{0.0f};              // moves the picture, in half screens (1: by half its width)
  // A turn of the drawn view only, in degrees about the camera's own right, up and
  // forward axes (a hit's shake). The object keeps the pose its rig gave it, so
  // nothing that reads the camera's transform (steering, the rig's own rule) sees it;
  // the view, the projection to the screen and the labels that follow it do.
  Vec3 viewShake{0.0f};

  // Where the picture is drawn from, and its vertical field of view in degrees.
  Vec3 ViewPosition() const;
  Quat ViewRotation() const;
  float ViewFieldOfView() const;
  // Projection of a world point to screen pixels (x right, y up, origin bottom
  // left) for a screen of `screenSize`, as drawn; z is the distance in front of the
  // view (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
};

// A pooled particle effect: Play() restarts it where its object stands; it hides
// its object again when done if `hideWhenDone`.
class ParticleEffect : public Behaviour {
public:
  // Ring: a flash and a ring spreading from a contact. Burst: a knock-off's star of
  // shards and a ring. Glow: a soft halo behind the object, pulsing.
  enum class Kind { Hit, Speed, Death, Splash, SkillReady, Confetti, Ring, Burst, Glow };
  Kind kind = Kind::Hit;
  float duration = 0.8f; // seconds
  Vec4 color{1, 1, 1, 1};
  int particleCount = 16;
  bool loop = false;
  bool hideWhenDone = false;
  // Drawn over everything, not hidden behind what stands in front of it: a flash
  // that must read wherever the contact is.
  bool onTop = false;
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

// A ribbon behind a moving object: where its object stood over the last `lifetime`
// seconds, wide and bright at the head, thin and faded at the tail. It records only
// while `emitting`; what it recorded fades out after. A fixed ring of samples, so
// it never allocates.
class Trail : public Behaviour {
public:
  static constexpr int kMaxSamples = 32;
  struct Sample {
    Vec3 position{0.0f};
    float time = 0; // seconds of game time when recorded
  };
  float lifetime = 0.3f;    // seconds a point of the ribbon lasts
  float width = 0.5f;       // world units at the head, times the object's scale
  float minSpacing = 0.05f; // world units between recorded points
  Vec4 headColor{1, 1, 1, 1};
  Vec4 tailColor{1, 1, 1, 0};
  bool emitting = true;

  // The live samples, oldest first, and the clock they are measured against.
  int sampleCount() const { return count_; }
  const Sample& sample(int i) const { return samples_[static_cast<size_t>((first_ + i) % kMaxSamples)]; }
  float now() const { return now_; }
  void Clear() { first_ = count_ = 0; }

  void OnEnable() override;
  void OnLateUpdate() override;

private:
  std::array<Sample, kMaxSamples> samples_{};
  int first_ = 0, count_ = 0;
  float now_ = 0;
};
