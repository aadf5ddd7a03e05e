#pragma once
// Draws the loaded scenes' 3D content from the first active camera: a sun with a
// soft shadow map, sky-gradient ambient light, instanced batches of meshes grouped
// by material, the sky, particle effects, then the overlays over it all. Colour work is done in linear space
// and written gamma-encoded.
#include "platform/gl/ParticleBuilder.h"
#include "platform/maths.h"

#include <memory>
#include <vector>

class Engine;
class Camera;
class Material;
class Mesh;
class MeshRenderer;
class ParticleEffect;
class Trail;
class GameObject;
class StageView;

namespace gl {

class GlResources;

struct RenderStats {
  int drawCalls = 0;
  int meshes = 0;    // mesh renderers drawn
  int particles = 0; // particle quads drawn
};

// The steps of a frame's drawing, for a bench that times them (finishing the GL work
// at each mark): each mark closes the span since the one before it.
enum class FramePass {
  Begin,
  Shadow,
  Opaque,
  Sky,
  Transparent,
  Effects,
  Overlays,
  Resolve,
  StageBegin,
  Stage
};
using PassProbe = void (*)(FramePass pass, void* user);

struct SceneLighting {
  Vec3 towardSun = maths::Normalized(Vec3(-0.4f, 0.88f, -0.3f));
  Vec3 sunColor{1.0f, 0.95f, 0.86f};
  Vec3 ground{0.62f, 0.56f, 0.50f};
  float fogStart = 30.0f, fogEnd = 90.0f, fogAmount = 0.6f;
  float cloudHeight = -60.0f; // the cloud sea far below the platform (world y)
};

class SceneRenderer {
public:
  explicit SceneRenderer(GlResources& resources);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the programs and makes the shadow map; false when GL is unusable.
  bool Init(int msaaSamples, int shadowMapSize = 2048);
  int msaaSamples() const { return samples_; }
  // Sends art to the GPU ahead of the first frame that shows it.
  void Preload(const std::vector<std::shared_ptr<Material>>& materials,
               const std::vector<std::shared_ptr<Mesh>>& meshes);
  // Draws one piece of a frame out of sight, into a single pixel of the picture that the
  // first frame draws over: each pass's program with each state it draws with, so a
  // software renderer (which makes its code per program and state at the first draw
  // of each) does that before a frame a player sees. `width` x `height`: the picture's
  // size, whose targets are made now. False when `piece` is past the last.
  bool Warm(int piece, int width, int height);

  // Draws into the default framebuffer (through the multisampled target when there
  // is one) at `width` x `height` pixels. The subtrees of `stages` are left to them.
  void Render(Engine& engine, int width, int height, RenderStats& stats,
              const std::vector<const StageView*>* stages = nullptr);
  // Draws a stage view's stage into `rect` (pixels of the default framebuffer, which
  // is `width` x `height`) over what it holds there, with the last frame's sky light.
  void RenderStage(const StageView& view, const Vec2& rectMin, const Vec2& rectMax, int width, int height,
                   RenderStats& stats);

  SceneLighting lighting;
  // Called at each FramePass mark; none by default (the game never sets one).
  void SetPassProbe(PassProbe probe, void* user) {
    probe_ = probe;
    probeUser_ = user;
  }

private:
  PassProbe probe_ = nullptr;
  void* probeUser_ = nullptr;
  void Mark(FramePass pass) {
    if (probe_) probe_(pass, probeUser_);
  }

  struct DrawItem {
    const std::shared_ptr<Mesh>* mesh;
    const Material* material;
    Mat4 model;
    float depth;
    bool shadows;
  };
  struct Batch {
    const std::shared_ptr<Mesh>* mesh;
    const Material* material;
    int first;
    int count;
    bool shadows;
  };

  GlResources& res_;
  unsigned litProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0, particleProgram_ = 0;
  unsigned instanceBuffer_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  // Stages draw after the world, in the middle of the interface: with an instance
  // buffer of their own, so nothing the world's draws still read is rewritten under
  // them, and into the picture only, with no shadow map (a software renderer finishes
  // the picture so far whenever another framebuffer is bound: that cost more than
  // the whole stage).
  unsigned stageInstances_ = 0;
  unsigned drawInstances_ = 0; // the instance buffer the batches read
  unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  int msWidth_ = 0, msHeight_ = 0, samples_ = 0;
  unsigned emptyVao_ = 0;
  unsigned particleVao_ = 0, particleVbo_ = 0, particleIbo_ = 0;

  std::vector<DrawItem> opaque_, transparent_, covers_, overlays_;
  std::vector<Batch> batches_;
  std::vector<Mat4> instances_;
  std::vector<const ParticleEffect*> effects_;
  std::vector<const Trail*> trails_;
  std::vector<ParticleQuadVertex> particleVerts_;
  size_t onTopFrom_ = 0; // particleVerts_ from here are drawn over everything
  Camera* camera_ = nullptr;
  const std::vector<const StageView*>* staged_ = nullptr; // during Collect

  struct Uniforms {
    int viewProj, lightViewProj, tex, shadow, color, lit, rim, shadowOn, sunDir, sunColor, skyTop, skyHorizon,
        ground, cameraPos, shadowTexel, fog;
  } lit_{};
  int depthLightViewProj_ = -1;
  int skyInvViewProj_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyBottom_ = -1, skySun_ = -1, skyClouds_ = -1;
  int particleViewProj_ = -1;

  // The steps of Init: the programs and their uniforms (false when one is missing),
  // the shadow map at `size` texels (none when its framebuffer is incomplete), and the
  // particles' streamed vertex buffer over a fixed quad index pattern.
  bool FindPrograms();
  void InitShadowMap(int size);
  void InitParticleBuffers();
  void Collect(Engine& engine);
  void CollectTree(GameObject& object, const Vec3& eye, const Vec3& forward);
  bool Staged(const GameObject& object) const;
  void BuildBatches(std::vector<DrawItem>& items, bool sortByMaterial);
  void EnsureTarget(int width, int height);
  void DrawBatches(int from, int to, bool shadowPass, RenderStats& stats);
  void BuildParticles(const Vec3& right, const Vec3& up, const Vec3& eye);
  // What Warm draws: a triangle over the viewport, opaque and see-through, with a
  // texture and without.
  struct WarmScene {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> textured, plain, glass, plainGlass;
  };
  std::unique_ptr<WarmScene> warm_;
  void MakeWarmScene();

  // What the passes of one frame draw with, worked out once at its start.
  struct FrameView {
    int width = 0, height = 0;
    int x = 0, y = 0;    // the viewport's corner
    unsigned target = 0; // the framebuffer drawn into
    unsigned instances = 0, shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    Vec3 skyTop{0.0f}, skyHorizon{0.0f}, skyBottom{0.0f};
    Mat4 viewProj{1.0f};
    Vec3 eye{0.0f};
    Vec3 sun{0.0f};
    Mat4 lightViewProj{1.0f};
    int opaqueBatches = 0;      // batches_ up to here are opaque,
    int transparentBatches = 0; // then transparent up to here,
    int coverBatches = 0;       // then the overlays' covers up to here, then the overlays
    float time = 0.0f;          // seconds, for what drifts
    bool cloudSea = false;      // the camera's sky shows the cloud sea below the horizon
  };
  Vec3 lastSkyTop_{0.6f}, lastSkyHorizon_{0.8f}, lastSkyBottom_{0.5f}; // for stages

  // Render()'s phases, in the order it runs them.
  void ClearTarget(const FrameView& f);
  void UploadInstances(FrameView& f);
  void AimShadowFrustum(FrameView& f, const Vec3& fwd, float aspect);
  void DrawShadowPass(const FrameView& f, RenderStats& stats);
  void DrawOpaquePass(const FrameView& f, RenderStats& stats);
  void DrawSky(const FrameView& f, RenderStats& stats);
  void DrawTransparentPass(const FrameView& f, RenderStats& stats);
  void DrawEffects(const FrameView& f, const Quat& viewRotation, RenderStats& stats);
  void DrawParticleQuads(const FrameView& f, RenderStats& stats); // particleVerts_ as they stand
  struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  PixelRect OverlayRect(const FrameView& f) const;
  void DrawOverlayPass(const FrameView& f, RenderStats& stats);
  void ResolveTarget(const FrameView& f);
};

} // namespace gl
