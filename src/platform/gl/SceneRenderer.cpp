/*
 * Draws the engine's scenes with OpenGL as one frame, and single staged subtrees into a rectangle
 * of the default framebuffer. The object tree is sorted into lists, the lists become instanced
 * batches over one matrix buffer, and each pass draws a range of those batches, relying on GL
 * state and uniforms that earlier passes left behind. Init has to succeed before anything is
 * drawn. Stages reuse the frame's lists and batches and take their sky colours from the last
 * Render, so they belong after it: a stage drawn first would be painted over by the frame.
 */
#include "platform/gl/SceneRenderer.h"

#include "platform/engine.h"
#include "platform/gl/GlResources.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

#include "platform/gl/GlApi.h"
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace gl {
namespace {

// Room for 6000 quads. The vertex buffer, the index pattern and the limit handed to the particle
// builders all come from this number, which is what keeps the upload within the buffer.
constexpr size_t kMaxParticleVertices = 4 * 6000;

Vec3 Rgb(const Vec4& c) { return Vec3(c); }

// A gamma-encoded colour in linear light, as the lit shader's toLinear does.
Vec3 ToLinear(const Vec3& c) { return glm::pow(c, Vec3(2.2f)); }

} // namespace

SceneRenderer::SceneRenderer(GlResources& resources) : res_(resources) {}

// Needs the GL context still current. The delete calls ignore the name 0, so targets that were not
// made (no MSAA, no stage drawn) need no test.
SceneRenderer::~SceneRenderer() {
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
  glDeleteBuffers(1, &stageInstances_);
  glDeleteFramebuffers(1, &msFbo_);
  glDeleteRenderbuffers(1, &msColor_);
  glDeleteRenderbuffers(1, &msDepth_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteBuffers(1, &particleIbo_);
}

// Fails only when a shader program is missing. A shadow map that cannot be made or a sample count
// that is too low just switches that feature off.
bool SceneRenderer::Init(int msaaSamples, int shadowMapSize) {
  if (!FindPrograms()) return false;
  glGenBuffers(1, &instanceBuffer_);
  glGenVertexArrays(1, &emptyVao_);

  // Software rasterisers pay for every sample and texel on the CPU: there the frame
  // rate wins over smoother edges and finer shadows.
  const auto* rendererText = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString gives null on an error, and a std::string must not be built from null.
  const std::string rendererName = rendererText ? rendererText : "";
  const bool software = rendererName.find("llvmpipe") != std::string::npos ||
                        rendererName.find("softpipe") != std::string::npos ||
                        rendererName.find("SwiftShader") != std::string::npos;
  InitShadowMap(software ? std::min(shadowMapSize, 1024) : shadowMapSize);

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::min(msaaSamples, static_cast<int>(maxSamples));
  if (samples_ > 0 && software) {
    spdlog::info("gl: software renderer ({}), drawing without MSAA", rendererName);
    samples_ = 0;
  }
  // One sample would cost an extra target and a resolve without smoothing an edge, so it counts as
  // off. Zero is what the other methods test to draw straight into the default framebuffer.
  if (samples_ < 2) samples_ = 0;

  InitParticleBuffers();

  // Reserved ahead so ordinary frames do not allocate. The lists may grow past these sizes; the
  // particle vertices may not, since the builders stop at the same limit.
  opaque_.reserve(512);
  transparent_.reserve(64);
  covers_.reserve(16);
  overlays_.reserve(8);
  batches_.reserve(128);
  instances_.reserve(1024);
  effects_.reserve(64);
  trails_.reserve(64);
  particleVerts_.reserve(kMaxParticleVertices);
  return true;
}

// Only a missing program is a failure. A uniform the linker dropped gets location -1, which the
// glUniform calls ignore.
bool SceneRenderer::FindPrograms() {
  litProgram_ = res_.Program("lit");
  depthProgram_ = res_.Program("depth");
  skyProgram_ = res_.Program("sky");
  particleProgram_ = res_.Program("particle");
  if (!litProgram_ || !depthProgram_ || !skyProgram_ || !particleProgram_) return false;

  auto u = [](unsigned p, const char* n) { return glGetUniformLocation(p, n); };
  // Filled by position: the order has to follow the fields of the struct. A swapped pair would
  // still compile and quietly feed the wrong uniform.
  lit_ = {u(litProgram_, "uViewProj"),     u(litProgram_, "uLightViewProj"), u(litProgram_, "uTex"),
          u(litProgram_, "uShadow"),       u(litProgram_, "uColor"),         u(litProgram_, "uLit"),
          u(litProgram_, "uRim"),          u(litProgram_, "uShadowOn"),      u(litProgram_, "uSunDir"),
          u(litProgram_, "uSunLinear"),    u(litProgram_, "uSkyTopLinear"),  u(litProgram_, "uHorizonLinear"),
          u(litProgram_, "uGroundLinear"), u(litProgram_, "uCameraPos"),     u(litProgram_, "uShadowTexel"),
          u(litProgram_, "uFog")};
  depthLightViewProj_ = u(depthProgram_, "uLightViewProj");
  skyInvViewProj_ = u(skyProgram_, "uInvViewProj");
  skyTop_ = u(skyProgram_, "uSkyTop");
  skyHorizon_ = u(skyProgram_, "uSkyHorizon");
  skyBottom_ = u(skyProgram_, "uSkyBottom");
  skySun_ = u(skyProgram_, "uSunDir");
  skyClouds_ = u(skyProgram_, "uClouds");
  particleViewProj_ = u(particleProgram_, "uViewProj");
  return true;
}

// On failure the size goes back to 0, which is how the rest of the renderer knows to skip the
// shadow pass and tell the lit shader that shadows are off.
void SceneRenderer::InitShadowMap(int size) {
  shadowSize_ = size;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // The default minifying filter expects mipmaps, which this texture lacks. Together with the
  // compare mode below, linear filtering can blend the results of neighbouring depth tests, which
  // softens shadow edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, so drawing to and reading from colour are both switched off;
  // otherwise the framebuffer may count as incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!shadowOk) {
    spdlog::warn("gl: shadow map unavailable, drawing without shadows");
    shadowSize_ = 0;
  }
}

void SceneRenderer::InitParticleBuffers() {
  // Particles: a streamed vertex buffer over a fixed quad index pattern.
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glGenBuffers(1, &particleIbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // Only sets the storage aside; DrawParticleQuads fills the front of it each time.
  glBufferData(GL_ARRAY_BUFFER, kMaxParticleVertices * sizeof(ParticleQuadVertex), nullptr, GL_STREAM_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleQuadVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleQuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleQuadVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ParticleQuadVertex, color)));
  std::vector<uint32_t> quadIndices;
  quadIndices.reserve(kMaxParticleVertices / 4 * 6);
  // Quad q is the triangles 0-1-2 and 0-2-3 of its four vertices, so quad 2 reads 8, 9, 10 and 8,
  // 10, 11. The builders therefore have to append corners in order around the quad.
  for (uint32_t q = 0; q < kMaxParticleVertices / 4; ++q)
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) quadIndices.push_back(q * 4 + k);
  // The element buffer binding belongs to the vertex array, so it is made while particleVao_ is
  // bound. Drawing then needs only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(uint32_t)),
               quadIndices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
}

// Asks for textures and meshes with the same arguments DrawBatches uses, so that what has to be
// made on first use is made here and not in the middle of a frame. A material's own mesh is
// included because CollectTree prefers it to the renderer's.
void SceneRenderer::Preload(const std::vector<std::shared_ptr<Material>>& materials,
                            const std::vector<std::shared_ptr<Mesh>>& meshes) {
  for (const auto& m : materials) {
    if (!m) continue;
    if (m->texture) res_.TextureFor(m->texture, true);
    if (m->mesh && !m->mesh->indices.empty()) res_.MeshFor(m->mesh, instanceBuffer_);
  }
  for (const auto& mesh : meshes)
    if (mesh && !mesh->indices.empty()) res_.MeshFor(mesh, instanceBuffer_);
  glBindVertexArray(0);
}

// Keeps the multisampled target at the picture's size and does nothing without MSAA or when the
// size is unchanged. Render has to call it before choosing the frame's target: a failure here sets
// samples_ to 0, and the frame then goes straight to the default framebuffer.
void SceneRenderer::EnsureTarget(int width, int height) {
  if (!samples_ || (msWidth_ == width && msHeight_ == height && msFbo_)) return;
  // The names are made once; a change of size only gives the same renderbuffers new storage.
  if (!msFbo_) {
    glGenFramebuffers(1, &msFbo_);
    glGenRenderbuffers(1, &msColor_);
    glGenRenderbuffers(1, &msDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
  // Colour and depth must have the same sample count, or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    spdlog::warn("gl: multisampled target unavailable, drawing without MSAA");
    samples_ = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  msWidth_ = width;
  msHeight_ = height;
}

// The list is set only while Render collects, so the scene leaves staged objects out while
// RenderStage, walking the same objects later, finds no list and keeps them.
bool SceneRenderer::Staged(const GameObject& object) const {
  if (!staged_) return false;
  for (const StageView* view : *staged_)
    if (view->stage == &object) return true;
  return false;
}

// Walks the subtree depth first and sorts what it finds into the frame's lists. An inactive or
// staged object drops out together with all its children. The lists hold plain pointers into the
// objects, so nothing in the tree may be destroyed or swapped until the drawing is done.
void SceneRenderer::CollectTree(GameObject& object, const Vec3& eye, const Vec3& forward) {
  if (!object.activeSelf() || Staged(object)) return;
  const int n = object.componentCount();
  for (int i = 0; i < n; ++i) {
    Component* c = object.componentAt(i);
    if (!c->isActiveAndEnabled()) continue;
    if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
      if (!r->material) continue;
      // A mesh set on the material wins over the renderer's own. The address of the shared_ptr is
      // kept, which spares a reference count change per item.
      const std::shared_ptr<Mesh>* mesh = r->material->mesh ? &r->material->mesh : &r->mesh;
      if (!*mesh || (*mesh)->indices.empty()) continue;
      DrawItem item{mesh, r->material.get(), object.localToWorld(), 0.0f, r->castShadows};
      if (r->overlay) {
        // Depth is the distance of the object's origin along the view direction: straight ahead by
        // 10 units gives 10, and behind the eye it is negative. It orders blended items far to
        // near.
        item.depth = glm::dot(Vec3(item.model[3]) - eye, forward);
        overlays_.push_back(item);
        continue;
      }
      // A cover goes into two lists: this one, used only to mask overlays, and below it the opaque
      // or transparent list that draws it as an ordinary mesh.
      if (r->coversOverlays) covers_.push_back(item);
      if (r->material->transparent) {
        item.depth = glm::dot(Vec3(item.model[3]) - eye, forward);
        transparent_.push_back(item);
      } else {
        opaque_.push_back(item);
      }
    } else if (auto* p = dynamic_cast<ParticleEffect*>(c)) {
      if (p->isPlaying()) effects_.push_back(p);
    } else if (auto* t = dynamic_cast<Trail*>(c)) {
      // One sample has no segment to draw a ribbon along.
      if (t->sampleCount() > 1) trails_.push_back(t);
    }
  }
  const int children = object.childCount();
  for (int i = 0; i < children; ++i) CollectTree(*object.GetChild(i), eye, forward);
}

namespace {
// The first enabled camera in depth-first order, an object's own components before its children.
// Inactive objects hide the cameras below them.
Camera* FindCamera(GameObject& object) {
  if (!object.activeSelf()) return nullptr;
  const int n = object.componentCount();
  for (int i = 0; i < n; ++i)
    if (auto* cam = dynamic_cast<Camera*>(object.componentAt(i)); cam && cam->isActiveAndEnabled())
      return cam;
  for (int i = 0; i < object.childCount(); ++i)
    if (Camera* cam = FindCamera(*object.GetChild(i))) return cam;
  return nullptr;
}
} // namespace

void SceneRenderer::Collect(Engine& engine) {
  opaque_.clear();
  transparent_.clear();
  covers_.clear();
  overlays_.clear();
  effects_.clear();
  trails_.clear();
  camera_ = nullptr;
  SceneManager& scenes = engine.scenes();
  // The camera is looked for across all scenes before anything is collected, since the depths need
  // its eye and direction. The first one found ends both loops.
  for (int s = 0; s < scenes.sceneCount() && !camera_; ++s) {
    Scene* scene = scenes.GetSceneAt(s);
    if (scene->unloading() || !scene->awake()) continue;
    for (int r = 0; r < scene->rootCount() && !camera_; ++r) camera_ = FindCamera(*scene->root(r));
  }
  // The lists stay empty then, and Render shows just the clear colour.
  if (!camera_) return;
  const Vec3 eye = camera_->ViewPosition();
  const Vec3 forward = camera_->ViewRotation() * maths::kForward;
  for (int s = 0; s < scenes.sceneCount(); ++s) {
    Scene* scene = scenes.GetSceneAt(s);
    if (scene->unloading() || !scene->awake()) continue;
    for (int r = 0; r < scene->rootCount(); ++r) CollectTree(*scene->root(r), eye, forward);
  }
}

// Appends the items' matrices to instances_ and groups neighbours of the same kind into batches,
// so the order of the sort decides how many draw calls there are.
void SceneRenderer::BuildBatches(std::vector<DrawItem>& items, bool sortByMaterial) {
  if (sortByMaterial) {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
      // Shadow casters first, then equal materials and meshes side by side. Which pointer is lower
      // does not matter; what counts is that equal ones end up adjacent.
      if (a.shadows != b.shadows) return a.shadows > b.shadows;
      if (a.material != b.material) return a.material < b.material;
      return a.mesh->get() < b.mesh->get();
    });
  } else {
    // Blending needs the farthest first, so here equal items share a batch only when nothing lies
    // between them in depth.
    std::sort(items.begin(), items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
  }
  for (const DrawItem& item : items) {
    const int index = static_cast<int>(instances_.size());
    instances_.push_back(item.model);
    if (!batches_.empty()) {
      Batch& last = batches_.back();
      // Only a run without gaps can be one instanced draw. From empty vectors, items A, A, B, A
      // give three batches: first 0 count 2, first 2 count 1, first 3 count 1.
      if (last.material == item.material && last.mesh->get() == item.mesh->get() &&
          last.shadows == item.shadows && last.first + last.count == index) {
        ++last.count;
        continue;
      }
    }
    batches_.push_back({item.mesh, item.material, index, 1, item.shadows});
  }
}

// Draws the batches from `from` up to but not including `to`. The caller has already chosen the
// program, the depth and blend state and the target. The shadow pass skips batches that cast
// nothing and sets no material.
void SceneRenderer::DrawBatches(int from, int to, bool shadowPass, RenderStats& stats) {
  const Material* bound = nullptr;
  for (int b = from; b < to; ++b) {
    const Batch& batch = batches_[static_cast<size_t>(b)];
    if (shadowPass && !batch.shadows) continue;
    const GpuMesh& gpu = res_.MeshFor(*batch.mesh, instanceBuffer_);
    glBindVertexArray(gpu.vao);
    // A vertex array remembers the buffer and offset of each attribute, so the matrix attributes
    // are aimed again for each batch: the frame and the stages use different buffers, and each
    // batch starts somewhere else.
    glBindBuffer(GL_ARRAY_BUFFER, drawInstances_);
    const size_t base = static_cast<size_t>(batch.first) * sizeof(Mat4);
    // A matrix attribute takes four slots, one per column, here 4 to 7. A batch whose first is 3
    // starts at 3 * 64 = 192 bytes, with its columns at 192, 208, 224 and 240.
    for (int i = 0; i < 4; ++i)
      glVertexAttribPointer(static_cast<GLuint>(4 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                            reinterpret_cast<void*>(base + sizeof(Vec4) * static_cast<size_t>(i)));
    // Neighbouring batches with the same material skip this setup. `bound` starts at null in each
    // call, so nothing is assumed about what an earlier pass left bound.
    if (!shadowPass && batch.material != bound) {
      const Material& m = *batch.material;
      bound = batch.material;
      // DrawOpaquePass leaves unit 1 active for the shadow map; without going back to unit 0, the
      // material's texture would replace it.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, res_.TextureFor(m.texture, true));
      glUniform4fv(lit_.color, 1, glm::value_ptr(m.color));
      glUniform1f(lit_.lit, m.lit ? 1.0f : 0.0f);
      glUniform1f(lit_.rim, m.rimLight);
    }
    glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, batch.count);
    ++stats.drawCalls;
    // Counts instances, and not in the shadow pass, where the same meshes would be counted twice.
    if (!shadowPass) stats.meshes += batch.count;
  }
}

// One frame: collect what is visible, then the passes in order: shadow map, opaque
// meshes, sky, transparent meshes, effects, overlays, and the multisampled picture resolved.
void SceneRenderer::Render(Engine& engine, int width, int height, RenderStats& stats,
                           const std::vector<const StageView*>* stages) {
  stats = {};
  if (width <= 0 || height <= 0) return;
  Mark(FramePass::Begin);
  staged_ = stages;
  Collect(engine);
  staged_ = nullptr;
  EnsureTarget(width, height);

  FrameView f{};
  f.width = width;
  f.height = height;
  f.target = samples_ ? msFbo_ : 0;
  f.instances = instanceBuffer_;
  f.shadowFbo = shadowFbo_;
  f.shadowTex = shadowTex_;
  f.shadowSize = shadowSize_;
  // Wrapped at an hour in double before narrowing: below 3600 a float still steps by about 0.00024
  // s, while a long running time would make the motion jerky.
  f.time = static_cast<float>(std::fmod(engine.time().unscaledTime(), 3600.0));
  f.cloudSea = camera_ && camera_->cloudSea;
  const Vec4 clear = camera_ ? camera_->clearColor : Vec4(0.55f, 0.75f, 0.95f, 1.0f);
  f.skyTop = Rgb(clear) * 0.82f;
  f.skyHorizon = glm::mix(Rgb(clear), Vec3(1.0f), 0.45f);
  f.skyBottom = glm::mix(Rgb(clear), Vec3(0.42f, 0.5f, 0.78f), 0.55f);
  // Kept for RenderStage, which lights its objects with the sky of the last frame.
  lastSkyTop_ = f.skyTop;
  lastSkyHorizon_ = f.skyHorizon;
  lastSkyBottom_ = f.skyBottom;

  ClearTarget(f);
  // Without a camera there is nothing to draw, but the cleared picture still has to reach the
  // default framebuffer.
  if (!camera_) {
    ResolveTarget(f);
    return;
  }

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Mat4 view = camera_->ViewMatrix();
  const Mat4 proj = camera_->ProjectionMatrix(aspect);
  f.viewProj = proj * view;
  const Quat viewRotation = camera_->ViewRotation();
  f.eye = camera_->ViewPosition();
  const Vec3 fwd = viewRotation * maths::kForward;

  // Fills the batch ranges and the matrix buffer that the passes below draw from, so it comes
  // before them all.
  UploadInstances(f);
  // Runs even without a shadow map, because it also sets the sun direction that the lit meshes and
  // the sky use. It reads f.eye, set above.
  AimShadowFrustum(f, fwd, aspect);

  // Meshes wind their outside faces counter-clockwise seen from a right-handed
  // viewer; through the left-handed view that reads clockwise on screen.
  glFrontFace(GL_CW);
  if (shadowSize_ > 0) DrawShadowPass(f, stats);
  Mark(FramePass::Shadow);
  DrawOpaquePass(f, stats);
  Mark(FramePass::Opaque);
  DrawSky(f, stats);
  Mark(FramePass::Sky);
  DrawTransparentPass(f, stats);
  Mark(FramePass::Transparent);
  if (!effects_.empty() || !trails_.empty()) DrawEffects(f, viewRotation, stats);
  Mark(FramePass::Effects);
  if (!overlays_.empty()) DrawOverlayPass(f, stats);
  Mark(FramePass::Overlays);
  // DrawSky turned depth writes off; they go back on so that a later depth clear takes effect.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);

  ResolveTarget(f);
  glDisable(GL_DEPTH_TEST);
  Mark(FramePass::Resolve);
}

void SceneRenderer::ClearTarget(const FrameView& f) {
  glBindFramebuffer(GL_FRAMEBUFFER, f.target);
  glViewport(0, 0, f.width, f.height);
  // glClear obeys the depth mask: with writes off, the old depth would survive the clear.
  glDepthMask(GL_TRUE);
  glClearColor(f.skyHorizon.x, f.skyHorizon.y, f.skyHorizon.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Opaque batches first (sorted by material), then transparent ones (far to near), then
// (when there are overlays) the overlays' covers and the overlays, with their model
// matrices in the instance buffer.
void SceneRenderer::UploadInstances(FrameView& f) {
  batches_.clear();
  instances_.clear();
  BuildBatches(opaque_, true);
  // Each total ends one range and begins the next. With 5 after the opaque list and 7 after the
  // transparent one, the transparent pass draws batches 5 and 6.
  f.opaqueBatches = static_cast<int>(batches_.size());
  BuildBatches(transparent_, false);
  f.transparentBatches = static_cast<int>(batches_.size());
  // Covers only matter as a mask for overlays, so without overlays their matrices are not
  // uploaded.
  if (!overlays_.empty()) {
    BuildBatches(covers_, true);
    f.coverBatches = static_cast<int>(batches_.size());
    BuildBatches(overlays_, false);
  } else {
    // Leaves the range of covers empty.
    f.coverBatches = f.transparentBatches;
  }
  drawInstances_ = f.instances;
  glBindBuffer(GL_ARRAY_BUFFER, drawInstances_);
  // Passing null first gives the buffer fresh storage, so the driver need not wait for draws that
  // may still be reading the previous matrices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Mat4)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Mat4)),
                  instances_.data());
}

void SceneRenderer::AimShadowFrustum(FrameView& f, const Vec3& fwd, float aspect) {
  const Vec3 eye = f.eye;
  // Shadow frustum: a box around where the camera looks at the floor, snapped to
  // whole texels so shadows do not shimmer as the camera moves.
  Vec3 focus = eye + fwd * 12.0f;
  // Looking down, the focus is where the view ray meets the plane y = 0: from y = 10 with fwd.y =
  // -0.5 that is 20 units along. Near the horizon the ray runs very far, so it is cut at 60, and
  // flatter than -0.05 the fixed 12 units ahead are kept.
  if (fwd.y < -0.05f) focus = eye + fwd * std::min(-eye.y / fwd.y, 60.0f);
  const float dist = glm::length(focus - eye);
  // How far the view reaches sideways at the focus, plus 15 percent. At 20 units, 60 degrees and
  // aspect 1.5 this is 20 * 0.577 * 1.5 * 1.15, about 19.9. The limits keep the box from becoming
  // tiny close up or too coarse far away.
  const float radius = std::clamp(dist * std::tan(camera_->ViewFieldOfView() * maths::kDeg2Rad * 0.5f) *
                                      std::max(aspect, 1.0f) * 1.15f,
                                  9.0f, 40.0f);
  f.sun = maths::Normalized(lighting.towardSun);
  const Vec3 sun = f.sun;
  // Left-handed like the camera's, so both passes see front faces with the same winding.
  Mat4 lightView =
      glm::lookAtLH(focus + sun * 50.0f, focus, std::abs(sun.y) > 0.99f ? maths::kForward : maths::kUp);
  if (shadowSize_ > 0) {
    // Radius 16 over 1024 texels makes a texel 0.03125 units. A world origin at 0.05 in light
    // space is floored to 0.03125, and the whole view shifts by the difference of -0.01875, so the
    // texel grid stays fixed to the world.
    const float texel = 2.0f * radius / static_cast<float>(shadowSize_);
    const Vec4 origin = lightView * Vec4(0, 0, 0, 1);
    const Vec2 snapped = glm::floor(Vec2(origin) / texel) * texel;
    lightView = glm::translate(Mat4(1.0f), Vec3(snapped - Vec2(origin), 0.0f)) * lightView;
  }
  // The light's eye is 50 units from the focus, so the range 1 to 120 takes in casters up to 49
  // units toward the sun and 70 units beyond the focus.
  const Mat4 lightProj = glm::orthoLH_NO(-radius, radius, -radius, radius, 1.0f, 120.0f);
  f.lightViewProj = lightProj * lightView;
}

// The shadow casters' depth seen from the sun, then back to the colour target.
void SceneRenderer::DrawShadowPass(const FrameView& f, RenderStats& stats) {
  glBindFramebuffer(GL_FRAMEBUFFER, f.shadowFbo);
  glViewport(0, 0, f.shadowSize, f.shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the sun, more on faces at a slant to it, so that a
  // lit surface does not shadow itself through rounding.
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(depthLightViewProj_, 1, GL_FALSE, glm::value_ptr(f.lightViewProj));
  // Only the opaque range is drawn, so transparent meshes cast no shadow whatever their flag says.
  DrawBatches(0, f.opaqueBatches, true, stats);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, f.target);
  glViewport(f.x, f.y, f.width, f.height);
}

// Sets the lit program's frame uniforms, then draws the opaque batches with it.
void SceneRenderer::DrawOpaquePass(const FrameView& f, RenderStats& stats) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glUseProgram(litProgram_);
  // Uniforms stay with the program. The transparent and overlay passes select the lit program
  // again without setting these, so this pass has to run first even when there is no opaque batch.
  glUniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniformMatrix4fv(lit_.lightViewProj, 1, GL_FALSE, glm::value_ptr(f.lightViewProj));
  glUniform1i(lit_.tex, 0);
  glUniform1i(lit_.shadow, 1);
  glUniform1f(lit_.shadowOn, f.shadowSize > 0 ? 1.0f : 0.0f);
  glUniform3fv(lit_.sunDir, 1, glm::value_ptr(f.sun));
  glUniform3fv(lit_.sunColor, 1, glm::value_ptr(ToLinear(lighting.sunColor)));
  glUniform3fv(lit_.skyTop, 1, glm::value_ptr(ToLinear(f.skyTop)));
  glUniform3fv(lit_.skyHorizon, 1, glm::value_ptr(ToLinear(f.skyHorizon)));
  glUniform3fv(lit_.ground, 1, glm::value_ptr(ToLinear(lighting.ground)));
  glUniform3fv(lit_.cameraPos, 1, glm::value_ptr(f.eye));
  const float texel = f.shadowSize > 0 ? 1.0f / static_cast<float>(f.shadowSize) : 0.0f;
  glUniform2f(lit_.shadowTexel, texel, texel);
  // Fog goes in as its start, one over its length and its amount: from 30 to 80 gives 1 / 50 =
  // 0.02. The lower bound keeps an equal start and end from dividing by zero.
  glUniform3f(lit_.fog, lighting.fogStart, 1.0f / std::max(lighting.fogEnd - lighting.fogStart, 0.001f),
              lighting.fogAmount);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, f.shadowTex);
  DrawBatches(0, f.opaqueBatches, false, stats);
}

// Sky behind everything drawn so far: only uncovered pixels pay for it.
void SceneRenderer::DrawSky(const FrameView& f, RenderStats& stats) {
  glDisable(GL_CULL_FACE);
  // Writes stay off from here through the transparent meshes and the effects: they are still
  // tested against the opaque depth but do not hide one another.
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  const Mat4 invViewProj = glm::inverse(f.viewProj);
  glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(invViewProj));
  glUniform3fv(skyTop_, 1, glm::value_ptr(f.skyTop));
  glUniform3fv(skyHorizon_, 1, glm::value_ptr(f.skyHorizon));
  glUniform3fv(skyBottom_, 1, glm::value_ptr(f.skyBottom));
  glUniform3fv(skySun_, 1, glm::value_ptr(f.sun));
  glUniform3f(skyClouds_, lighting.cloudHeight, f.time, f.cloudSea ? 1.0f : 0.0f);
  // The core profile refuses to draw without a vertex array, even when no attribute is read. The
  // one triangle's corners have to come from the vertex shader.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

// Turns blending on (the effects draw under it too) and draws the transparent batches.
void SceneRenderer::DrawTransparentPass(const FrameView& f, RenderStats& stats) {
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75. With the colour factors it would stay at 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (f.opaqueBatches < f.transparentBatches) {
    glEnable(GL_CULL_FACE);
    // The sky or another program may be current; the values set in the opaque pass still hold once
    // this one is selected.
    glUseProgram(litProgram_);
    DrawBatches(f.opaqueBatches, f.transparentBatches, false, stats);
    glDisable(GL_CULL_FACE);
  }
}

// The playing particle effects and the trails as camera-facing quads: one draw
// behind what stands in front of them, one over everything.
void SceneRenderer::DrawEffects(const FrameView& f, const Quat& viewRotation, RenderStats& stats) {
  // The view's own axes (framing and shake included), so the quads face the picture as drawn.
  const Vec3 right = viewRotation * maths::kRight;
  const Vec3 up = viewRotation * maths::kUp;
  BuildParticles(right, up, f.eye);
  DrawParticleQuads(f, stats);
}

// Expects particleVerts_ and onTopFrom_ as BuildParticles left them, and blending already on from
// the transparent pass.
void SceneRenderer::DrawParticleQuads(const FrameView& f, RenderStats& stats) {
  if (particleVerts_.empty()) return;
  glUseProgram(particleProgram_);
  glUniformMatrix4fv(particleViewProj_, 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferSubData(GL_ARRAY_BUFFER, 0,
                  static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(ParticleQuadVertex)),
                  particleVerts_.data());
  // Four vertices become six indices. With 100 vertices and onTopFrom_ at 40, the first draw takes
  // 60 indices and the second the remaining 90 of 150.
  const auto behind = static_cast<GLsizei>(onTopFrom_ / 4 * 6);
  const auto all = static_cast<GLsizei>(particleVerts_.size() / 4 * 6);
  if (behind > 0) {
    glDrawElements(GL_TRIANGLES, behind, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  if (all > behind) {
    // With the test off these quads show over the whole scene. It is turned on again because a
    // caller may go on to draw with depth.
    glDisable(GL_DEPTH_TEST);
    glDrawElements(GL_TRIANGLES, all - behind, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(behind) * sizeof(uint32_t)));
    glEnable(GL_DEPTH_TEST);
    ++stats.drawCalls;
  }
  // Counts quads, so the pieces of trails and rings are in it as well.
  stats.particles = static_cast<int>(particleVerts_.size() / 4);
}

// The screen rectangle the overlays cover (pixels, a little margin kept), from their
// meshes' vertices; the whole screen when one reaches behind the camera. Overlays are
// markers, a few hundred vertices each.
SceneRenderer::PixelRect SceneRenderer::OverlayRect(const FrameView& f) const {
  const PixelRect whole{0, 0, f.width, f.height};
  // Starts inside out so the first vertex sets both corners. If no overlay has a vertex, the
  // rectangle's size comes out negative and DrawOverlayPass returns.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const DrawItem& item : overlays_) {
    const Mat4 clip = f.viewProj * item.model;
    for (const Vertex& v : (*item.mesh)->vertices) {
      const Vec4 c = clip * Vec4(v.position, 1.0f);
      // At or behind the eye the division by w would blow up or mirror the point, and the bounds
      // would mean nothing.
      if (c.w <= 1e-4f) return whole;
      const Vec2 ndc = Vec2(c) / c.w;
      lo = glm::min(lo, ndc);
      hi = glm::max(hi, ndc);
    }
  }
  const Vec2 size{static_cast<float>(f.width), static_cast<float>(f.height)};
  // From -1..1 to pixels: x = -0.5 on a picture 800 wide is 0.25 * 800 = 200, and 198 with the
  // margin.
  const Vec2 a = glm::floor((lo * 0.5f + 0.5f) * size) - 2.0f,
             b = glm::ceil((hi * 0.5f + 0.5f) * size) + 2.0f;
  PixelRect r;
  // Both corners are clamped before the size is taken, so overlays wholly off the screen give a
  // width or height of 0.
  r.x = static_cast<int>(std::clamp(a.x, 0.0f, size.x));
  r.y = static_cast<int>(std::clamp(a.y, 0.0f, size.y));
  r.width = static_cast<int>(std::clamp(b.x, 0.0f, size.x)) - r.x;
  r.height = static_cast<int>(std::clamp(b.y, 0.0f, size.y)) - r.y;
  return r;
}

// Over the finished picture: the depth starts again with only the covers in it (drawn
// to depth alone), so an overlay hides behind those and shows through all else. All of
// it within the overlays' own rectangle of the screen.
void SceneRenderer::DrawOverlayPass(const FrameView& f, RenderStats& stats) {
  const PixelRect rect = OverlayRect(f);
  if (rect.width <= 0 || rect.height <= 0) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  // Depth writes have been off since the sky. The clear obeys the mask and the scissor, so the
  // scene's depth is lost only inside the rectangle.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glUseProgram(litProgram_);
  if (f.transparentBatches < f.coverBatches) {
    glDisable(GL_BLEND);
    // The covers are in the picture already; a second drawing may leave depth but must not touch
    // the colour.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const int meshes = stats.meshes; // drawn already, counted once
    DrawBatches(f.transparentBatches, f.coverBatches, false, stats);
    stats.meshes = meshes;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  // Overlays are tested against the covers but write no depth, so among themselves only their far
  // to near order decides.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawBatches(f.coverBatches, static_cast<int>(batches_.size()), false, stats);
  glDisable(GL_CULL_FACE);
  // The resolve obeys the scissor as well: left on, only this rectangle would reach the default
  // framebuffer.
  glDisable(GL_SCISSOR_TEST);
}

// The multisampled picture into the default framebuffer (nothing to do without MSAA).
void SceneRenderer::ResolveTarget(const FrameView& f) {
  if (samples_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A multisampled source can only be copied at its own size, so both rectangles are the same.
    // Depth stays behind.
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

// A stage: its subtree (and floor) seen from the view's eye into the rectangle, on a
// depth buffer cleared there, with a shadow map of its own and the light fixed to
// the view, so the stage looks the same wherever the world's camera turns.
void SceneRenderer::RenderStage(const StageView& view, const Vec2& rectMin, const Vec2& rectMax, int width,
                                int height, RenderStats& stats) {
  if (!view.stage) return;
  Mark(FramePass::StageBegin);
  // Rounds outward to whole pixels, so 10.4 to 50.2 becomes 10 to 51, then clamps to the picture.
  // The values go to glViewport as they are, so y counts up from the bottom.
  const int x0 = std::clamp(static_cast<int>(std::floor(rectMin.x)), 0, width);
  const int y0 = std::clamp(static_cast<int>(std::floor(rectMin.y)), 0, height);
  const int x1 = std::clamp(static_cast<int>(std::ceil(rectMax.x)), 0, width);
  const int y1 = std::clamp(static_cast<int>(std::ceil(rectMax.y)), 0, height);
  if (x1 - x0 < 2 || y1 - y0 < 2) return;

  // The view's points and directions are in the anchor's local space, so the camera follows when
  // the anchor moves or turns.
  const GameObject& anchor = view.anchor ? *view.anchor : *view.stage;
  const Mat4& frame = anchor.localToWorld();
  const Vec3 look = Vec3(frame * Vec4(view.lookAt, 1.0f));
  // The orbit turns the eye around the point looked at, not around the anchor's origin.
  const Vec3 eye = Vec3(frame * Vec4(view.lookAt + view.orbit * (view.eye - view.lookAt), 1.0f));
  const Vec3 fwd = maths::Normalized(look - eye);
  Vec3 up = maths::Normalized(Vec3(frame * Vec4(view.orbit * maths::kUp, 0.0f)));
  // A unit vector has length 1, so a length below 0.5 means there was no direction to take, as
  // when the eye sits on the point it looks at.
  if (glm::length(fwd) < 0.5f || glm::length(up) < 0.5f) return;
  // Left-handed like the scene's camera: right = up x forward.
  const Vec3 right = maths::Normalized(glm::cross(up, fwd));
  // The up given may lean along the view; this one is square to both other axes, as a rotation
  // matrix needs.
  up = glm::cross(fwd, right);
  const Quat viewRotation = glm::quat_cast(glm::mat3(right, up, fwd));

  // The frame's own lists are reused, so whatever Render collected is gone from here on.
  opaque_.clear();
  transparent_.clear();
  effects_.clear();
  trails_.clear();
  covers_.clear(); // a stage draws no overlays: the scene's were drawn with the scene
  overlays_.clear();
  CollectTree(*view.stage, eye, fwd);
  if (view.floorMesh && view.floorMaterial && !view.floorMesh->indices.empty()) {
    const Mat4 model = glm::scale(glm::translate(frame, view.floorPosition), view.floorScale);
    opaque_.push_back({&view.floorMesh, view.floorMaterial.get(), model, 0.0f, false});
  }
  if (view.shadowMesh && view.shadowMaterial && !view.shadowMesh->indices.empty()) {
    const Mat4 model =
        glm::scale(glm::translate(frame, view.floorPosition + Vec3(0.0f, 0.005f, 0.0f)), view.shadowScale);
    // The huge depth sorts the shadow before the other transparent items, so they blend over it.
    // Its height of 0.005 above the floor keeps the two surfaces from flickering through each
    // other.
    transparent_.push_back({&view.shadowMesh, view.shadowMaterial.get(), model, 1e6f, false});
  }
  if (opaque_.empty() && transparent_.empty() && effects_.empty()) return;

  if (!stageInstances_) glGenBuffers(1, &stageInstances_);
  FrameView f{};
  f.x = x0;
  f.y = y0;
  f.width = x1 - x0;
  f.height = y1 - y0;
  f.target = 0;
  f.instances = stageInstances_;
  f.shadowTex = shadowTex_; // bound but not read: the stage has no shadow map (shadowSize 0)
  f.skyTop = lastSkyTop_;
  f.skyHorizon = lastSkyHorizon_;
  f.skyBottom = lastSkyBottom_;
  f.eye = eye;
  const float distance = glm::length(look - eye);
  const float aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
  const Mat4 viewMatrix = glm::lookAtLH(eye, look, up);
  // The depth range follows the viewing distance, so a small stage and a large one get the same
  // precision: at 4 units it runs from 0.2 to 80.
  const Mat4 proj = glm::perspectiveLH_NO(view.fieldOfView * maths::kDeg2Rad, aspect,
                                          std::max(0.01f, distance * 0.05f), distance * 20.0f);
  f.viewProj = proj * viewMatrix;
  const Vec3& l = view.towardLight;
  // The light is given along the view's axes: x to the right, y up, z away from the viewer. A
  // light of (0, 0, -1) therefore shines from the viewer's side.
  f.sun = maths::Normalized(right * l.x + up * l.y + fwd * l.z);
  UploadInstances(f);
  glFrontFace(GL_CW);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(f.x, f.y, f.width, f.height);
  // glClear ignores the viewport; the scissor is what confines it to the stage's rectangle.
  glEnable(GL_SCISSOR_TEST);
  glScissor(f.x, f.y, f.width, f.height);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  DrawOpaquePass(f, stats);
  glDepthMask(GL_FALSE); // what is see-through blends over the stage, writing no depth
  DrawTransparentPass(f, stats);
  if (!effects_.empty() || !trails_.empty()) DrawEffects(f, viewRotation, stats);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  // Leaves the full picture as the viewport for whatever is drawn next.
  glViewport(0, 0, width, height);
  Mark(FramePass::Stage);
}

// Fills the vertices in drawing order: trails, then effects tested against depth, then those on
// top, with onTopFrom_ marking where the last group begins. All share one limit, so when it runs
// out the effects on top are the first to go missing.
void SceneRenderer::BuildParticles(const Vec3& right, const Vec3& up, const Vec3& eye) {
  particleVerts_.clear();
  for (const Trail* t : trails_)
    AppendTrail(*t, eye, t->gameObject().lossyScale().x, particleVerts_, kMaxParticleVertices);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) onTopFrom_ = particleVerts_.size();
    for (const ParticleEffect* e : effects_) {
      if (e->onTop != (pass == 1)) continue;
      const GameObject& o = e->gameObject();
      // The x scale stands for the object's whole size, so stretching the object along another
      // axis does not change the effect.
      ParticleFrame frame{o.position(), o.forward(), o.lossyScale().x, right, up};
      AppendParticles(*e, frame, particleVerts_, kMaxParticleVertices);
    }
  }
}

} // namespace gl
