// SceneRenderer::Warm: the frame's passes drawn out of sight before the first frame.
// A software renderer (llvmpipe, SwiftShader) makes the machine code of a program for
// each state it is drawn with (target, blending, depth, culling, the bound textures'
// kinds) at the first draw with that state, some milliseconds each: the first frame
// of the lobby paid for all of them at once. Here every pass draws with its own states
// and its own code path, a piece at a time, into one pixel that the first frame clears.
#include "platform/gl/GlResources.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/render.h"

#include "platform/gl/GlApi.h"

namespace gl {

namespace {

enum WarmPiece { kShadows, kOpaque, kSky, kSeeThrough, kOverlays, kStage, kWarmPieces };

std::shared_ptr<Material> WarmMaterial(std::shared_ptr<Texture> texture, bool transparent) {
  auto m = std::make_shared<Material>();
  m->name = "warm";
  m->texture = std::move(texture);
  m->transparent = transparent;
  return m;
}

} // namespace

void SceneRenderer::MakeWarmScene() {
  warm_ = std::make_unique<WarmScene>();
  // One triangle over the whole viewport, its front towards the viewer (clockwise on
  // the screen, as the passes cull).
  warm_->mesh = std::make_shared<Mesh>();
  warm_->mesh->name = "warm";
  warm_->mesh->vertices = {
      {{-1, -1, 0}, {0, 0, 1}, {0, 0}}, {{-1, 3, 0}, {0, 0, 1}, {0, 2}}, {{3, -1, 0}, {0, 0, 1}, {2, 0}}};
  warm_->mesh->indices = {0, 1, 2};
  // Art's textures are square powers of two with their mipmap levels (the kind the
  // renderer's code depends on); a colour-only material draws with the plain texel.
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 4;
  texture->rgba.assign(4 * 4 * 4, 255);
  warm_->textured = WarmMaterial(texture, false);
  warm_->plain = WarmMaterial(nullptr, false);
  warm_->glass = WarmMaterial(texture, true);
  warm_->plainGlass = WarmMaterial(nullptr, true);
}

bool SceneRenderer::Warm(int piece, int width, int height) {
  if (piece < 0 || piece >= kWarmPieces) return false;
  if (width <= 0 || height <= 0) return true;
  if (!warm_) MakeWarmScene();
  EnsureTarget(width, height);

  // Every kind of item the frames draw: shadow casters textured and plain, see-through
  // ones, an overlay and its cover. The pixel (0, 0) only: viewport and scissor.
  opaque_.clear();
  transparent_.clear();
  covers_.clear();
  overlays_.clear();
  const Mat4 model(1.0f);
  const std::shared_ptr<Mesh>* mesh = &warm_->mesh;
  opaque_.push_back({mesh, warm_->textured.get(), model, 0.0f, true});
  opaque_.push_back({mesh, warm_->plain.get(), model, 0.0f, false});
  transparent_.push_back({mesh, warm_->glass.get(), model, 0.0f, false});
  transparent_.push_back({mesh, warm_->plainGlass.get(), model, 0.0f, false});
  if (piece == kOverlays) {
    covers_.push_back({mesh, warm_->plain.get(), model, 0.0f, false});
    overlays_.push_back({mesh, warm_->glass.get(), model, 0.0f, false});
  }

  FrameView f{};
  f.width = 1;
  f.height = 1;
  f.target = samples_ ? msFbo_ : 0;
  f.instances = instanceBuffer_;
  f.shadowFbo = shadowFbo_;
  f.shadowTex = shadowTex_;
  f.shadowSize = shadowSize_;
  if (piece == kStage) { // a stage draws into the picture itself, with no shadow map
    f.target = 0;
    f.instances = stageInstances_ ? stageInstances_ : instanceBuffer_;
    f.shadowSize = 0;
  }
  UploadInstances(f);

  RenderStats stats;
  glBindFramebuffer(GL_FRAMEBUFFER, f.target);
  glViewport(0, 0, 1, 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glFrontFace(GL_CW);
  switch (piece) {
  case kShadows:
    if (shadowSize_ > 0) DrawShadowPass(f, stats);
    break;
  case kOpaque:
    glDepthMask(GL_TRUE);
    DrawOpaquePass(f, stats);
    break;
  case kSky:
    DrawSky(f, stats);
    break;
  case kSeeThrough:
  case kStage:
    glDepthMask(GL_TRUE);
    if (piece == kStage) DrawOpaquePass(f, stats);
    glDepthMask(GL_FALSE); // as after the sky, and in a stage
    DrawTransparentPass(f, stats);
    // Particles behind what stands in front of them and over everything.
    particleVerts_.assign(8, ParticleQuadVertex{{0, 0, 0}, {0, 0}, {1, 1, 1, 0}});
    for (int q = 0; q < 2; ++q) {
      particleVerts_[q * 4 + 0].position = {-1, -1, 0};
      particleVerts_[q * 4 + 1].position = {3, -1, 0};
      particleVerts_[q * 4 + 2].position = {-1, 3, 0};
      particleVerts_[q * 4 + 3].position = {-1, 3, 0};
    }
    onTopFrom_ = 4;
    glEnable(GL_DEPTH_TEST);
    DrawParticleQuads(f, stats);
    particleVerts_.clear();
    break;
  case kOverlays:
    DrawOverlayPass(f, stats);
    break;
  default:
    break;
  }
  // Back to the state a frame starts from.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  opaque_.clear();
  transparent_.clear();
  covers_.clear();
  overlays_.clear();
  batches_.clear();
  instances_.clear();
  return true;
}

} // namespace gl
