// What the window makes once stays made: replays of the real game in a real GL
// context (Xvfb + Mesa) create no programs, meshes or textures, and an asset
// rebuilt with the same content takes over the GPU copy of the freed one.
#include "match/SceneController.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/gl/GlResources.h"
#include "platform/render.h"
#include "platform/sdl/GameWindow.h"
#include "support/GameInWindow.h"
#include "support/XvfbRerun.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

class GpuReuse : public ::testing::Test {
protected:
  void TearDown() override {
    if (window_) window_->Detach();
    engine_.reset();
    window_.reset();
    SceneController::ResetProcessFlagsForTests();
  }

  bool OpenWindow() {
    window_ = testsupport::OpenTestWindow();
    return window_ != nullptr;
  }

  // The game as the window runs it, booted to the lobby.
  void BootGame() {
    SceneController::ResetProcessFlagsForTests();
    testsupport::SendGameArt(*window_);
    engine_ = std::make_unique<Engine>();
    testsupport::BootInWindow(*window_, *engine_);
    Frames(30);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_->Frame(kDt);
      window_->Present();
    }
  }

  // The end screen's replay button, then a second of the match it starts.
  void PlayAgain() {
    GameObject* o = engine_->scenes().FindObject("SceneController");
    SceneController* c = o ? o->GetComponent<SceneController>() : nullptr;
    ASSERT_NE(c, nullptr);
    c->PlayAgain();
    Frames(60);
  }

  std::unique_ptr<sdl::GameWindow> window_;
  std::unique_ptr<Engine> engine_;
};

std::shared_ptr<Mesh> Triangle(float size) {
  auto mesh = std::make_shared<Mesh>();
  for (const Vec3& p : {Vec3(0, 0, 0), Vec3(size, 0, 0), Vec3(0, size, 0)}) {
    Vertex v;
    v.position = p;
    v.normal = Vec3(0, 0, 1);
    v.uv = Vec2(p.x, p.y);
    mesh->vertices.push_back(v);
  }
  mesh->indices = {0, 1, 2};
  mesh->version = 1;
  return mesh;
}

std::shared_ptr<Texture> Plain(int w, int h, uint8_t grey) {
  auto t = std::make_shared<Texture>();
  t->Resize(w, h);
  for (size_t i = 0; i < t->rgba.size(); ++i) t->rgba[i] = grey;
  t->Touch();
  return t;
}

} // namespace

// The window sends the shared art at start (as the game does); from the lobby on,
// the matches and their replays make nothing more.
TEST_F(GpuReuse, ReplaysCreateNoProgramsMeshesOrTextures) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(OpenWindow());
  BootGame();
  const gl::GpuObjectCounts lobby = window_->gpuObjects();
  EXPECT_GT(lobby.programsMade, 0);
  EXPECT_GT(lobby.meshesMade, 0);
  EXPECT_GT(lobby.texturesMade, 0);
  for (int replay = 0; replay < 4; ++replay) PlayAgain();
  const gl::GpuObjectCounts later = window_->gpuObjects();
  EXPECT_EQ(later.programsMade, lobby.programsMade);
  EXPECT_EQ(later.meshesMade, lobby.meshesMade) << "a replay made vertex arrays again";
  EXPECT_EQ(later.texturesMade, lobby.texturesMade) << "a replay made textures again";
}

// A table of what a new asset finds when the old one is gone: the same content
// takes the old copy as it is; other content reuses the objects and uploads.
TEST_F(GpuReuse, RebuiltAssetsTakeOverFreedCopies) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(OpenWindow());
  gl::GlResources res;
  unsigned instances = 0;
  glGenBuffers(1, &instances);

  struct Case {
    const char* what;
    float secondSize;
    int uploads; // by the second mesh
  } cases[] = {{"same content", 1.0f, 0}, {"other content", 2.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = Triangle(1.0f);
    const gl::GpuMesh gpuA = res.MeshFor(a, instances);
    a.reset();
    const gl::GpuObjectCounts before = res.counts();
    auto b = Triangle(c.secondSize);
    const gl::GpuMesh gpuB = res.MeshFor(b, instances);
    EXPECT_EQ(gpuB.vao, gpuA.vao);
    EXPECT_EQ(gpuB.indexCount, 3);
    EXPECT_EQ(res.counts().meshesMade, before.meshesMade);
    EXPECT_EQ(res.counts().meshUploads - before.meshUploads, c.uploads);
    // Both alive: the second is its own copy.
    auto twin = Triangle(c.secondSize);
    EXPECT_NE(res.MeshFor(twin, instances).vao, gpuB.vao);
    b.reset();
    twin.reset();
    res.Sweep();
    res.Sweep(); // gone for a whole sweep: freed
  }

  // Textures: the same pixels need no upload; a changed texture is uploaded again.
  auto t = Plain(8, 4, 200);
  const unsigned id = res.TextureFor(t, true);
  t.reset();
  const gl::GpuObjectCounts before = res.counts();
  auto same = Plain(8, 4, 200);
  EXPECT_EQ(res.TextureFor(same, true), id);
  EXPECT_EQ(res.counts().textureUploads, before.textureUploads);
  same->rgba[0] = 10;
  same->Touch();
  EXPECT_EQ(res.TextureFor(same, true), id);
  EXPECT_EQ(res.counts().textureUploads, before.textureUploads + 1);
  EXPECT_EQ(res.counts().texturesMade, before.texturesMade);
  // The other colour space is its own texture.
  EXPECT_NE(res.TextureFor(same, false), id);
  EXPECT_EQ(res.counts().texturesMade, before.texturesMade + 1);

  // Programs: one per name.
  const unsigned lit = res.Program("lit");
  EXPECT_NE(lit, 0u);
  EXPECT_EQ(res.Program("lit"), lit);
  EXPECT_EQ(res.counts().programsMade, 1);
  glDeleteBuffers(1, &instances);
}

// Generated art keeps no memory copy once the GPU has it: drawn again it needs no
// pixels, and when something does ask (the other colour space) the painter makes them
// again and lets them go after. A texture that cannot be made again keeps its pixels.
TEST_F(GpuReuse, ArtLetsItsMemoryCopyGoOnceUploadedAndMakesItAgainWhenAsked) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(OpenWindow());
  gl::GlResources res;
  int paints = 0;
  auto art = std::make_shared<Texture>();
  art->width = 8;
  art->height = 4;
  art->remakeable = true;
  const auto paint = [&paints](Texture& t) {
    ++paints;
    t.Resize(t.width, t.height);
    for (uint8_t& v : t.rgba) v = 180;
  };
  art->painter = paint;
  const unsigned id = res.TextureFor(art, true);
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(art->rgba.empty()) << "the memory copy stayed after the upload";
  std::vector<uint8_t> back(8 * 4 * 4, 0);
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back[0], 180);
  EXPECT_EQ(back[back.size() - 1], 180);

  const gl::GpuObjectCounts before = res.counts();
  EXPECT_EQ(res.TextureFor(art, true), id);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(res.counts().textureUploads, before.textureUploads);

  const unsigned other = res.TextureFor(art, false);
  EXPECT_NE(other, id);
  EXPECT_EQ(paints, 2) << "the other colour space found no pixels to send";
  EXPECT_TRUE(art->rgba.empty());
  glBindTexture(GL_TEXTURE_2D, other);
  std::fill(back.begin(), back.end(), 0);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back[0], 180);

  // Pixels nothing can make again (a decoded image, a video frame) stay in memory.
  auto plain = Plain(8, 4, 90);
  res.TextureFor(plain, true);
  EXPECT_EQ(plain->rgba.size(), 8u * 4u * 4u);
}

// A texture whose pixels come from outside memory (the browser's video element) is
// filled by its source: allocated on first sight, updated in place on each change,
// never matched to a freed copy; a source with nothing yet leaves it unused and is
// asked again at the next draw.
TEST_F(GpuReuse, ATextureFromAGpuSourceIsFilledByTheSource) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(OpenWindow());
  gl::GlResources res;
  const unsigned white = res.TextureFor(nullptr, false);
  std::vector<std::string> calls;
  bool hasFrame = false;
  uint8_t grey = 0;
  auto t = std::make_shared<Texture>();
  t->width = 4;
  t->height = 2; // no rgba at all
  t->gpuSource = [&](bool resized, bool) {
    calls.push_back(resized ? "allocate" : "update");
    if (!hasFrame) return false;
    const std::vector<uint8_t> pixels(4 * 2 * 4, grey);
    if (resized)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    else
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return true;
  };
  auto readBack = [](unsigned id) {
    std::vector<uint8_t> out(4 * 2 * 4, 0);
    unsigned fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    glReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return out[0];
  };

  EXPECT_EQ(res.TextureFor(t, false), white) << "no frame yet: nothing to draw with";
  hasFrame = true;
  grey = 90;
  const unsigned id = res.TextureFor(t, false); // asked again though the version is the same
  EXPECT_NE(id, white);
  EXPECT_EQ(readBack(id), 90);
  EXPECT_EQ(res.TextureFor(t, false), id);
  grey = 160;
  t->Touch();
  EXPECT_EQ(res.TextureFor(t, false), id);
  EXPECT_EQ(readBack(id), 160);
  EXPECT_EQ(calls, (std::vector<std::string>{"allocate", "allocate", "update"}));

  // A plain texture of the same size freed beforehand is not taken for it.
  auto plain = Plain(4, 2, 30);
  const unsigned plainId = res.TextureFor(plain, false);
  plain.reset();
  res.Sweep();
  res.Sweep(); // gone for a whole sweep: freed
  auto second = std::make_shared<Texture>(*t);
  calls.clear();
  EXPECT_NE(res.TextureFor(second, false), white);
  EXPECT_EQ(calls, std::vector<std::string>{"allocate"})
      << "the freed copy " << plainId << " was taken as it was";
}
