#include "platform/desktop/desktop_video.h"
#include "platform/desktop/ffmpeg_library.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/video.h"
#include "support/TestVideo.h"
#include "support/TinyVideo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {
class VideoTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testvideo::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg command-line tool not installed";
    dir_ = fs::temp_directory_path() / ("catarena-video-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    clip_ = dir_ / "clip.mp4";
    ASSERT_TRUE(testvideo::Make(clip_));
    engine_.scenes().Register(
        0, "video", [this](Scene& s) { player_ = s.CreateRoot("player")->AddComponent<VideoPlayer>(); });
    engine_.scenes().LoadSceneNow(0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // One frame; a little wall time lets the worker keep its ring full.
  void Step(float dt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine_.Frame(dt);
  }

  Engine engine_{EngineConfig{}, {.videoOpener = OpenDesktopVideo}};
  VideoPlayer* player_ = nullptr;
  fs::path dir_, clip_;
};

// Whether this process has a file whose name holds `name` mapped.
bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

bool HasColour(const Texture& t) {
  for (size_t i = 0; i + 3 < t.rgba.size(); i += 4)
    if (t.rgba[i] > 40 || t.rgba[i + 1] > 40 || t.rgba[i + 2] > 40) return true;
  return false;
}
} // namespace

// A game that shows no promo never maps FFmpeg and the codec libraries it pulls in.
TEST_F(VideoTest, FfmpegIsMappedOnlyOnceAVideoOpens) {
  // CTest runs each test in a process of its own; a run of many in one process may
  // have opened a video already.
  if (ffmpeg::Loaded()) GTEST_SKIP() << "an earlier test of this process opened a video";
  for (const char* lib : {"libavformat.so", "libavcodec.so", "libswscale.so"})
    EXPECT_FALSE(Mapped(lib)) << lib << " mapped before any video";
  player_->url = clip_.string();
  player_->playOnAwake = false;
  player_->Prepare();
  ASSERT_TRUE(player_->WaitPrepared(10.0));
  EXPECT_TRUE(player_->texture()->width > 0);
  for (const char* lib : {"libavformat.so", "libavcodec.so", "libswscale.so"})
    EXPECT_TRUE(Mapped(lib)) << lib;
}

TEST_F(VideoTest, PreparesShowsTheFirstFrameAndLoops) {
  player_->url = clip_.string();
  player_->playOnAwake = false;
  player_->isLooping = true;
  int ends = 0;
  player_->loopPointReached = [&](VideoPlayer&) { ++ends; };
  player_->Prepare();
  ASSERT_TRUE(player_->WaitPrepared(10.0));
  const Texture& tex = *player_->texture();
  EXPECT_EQ(tex.width, 64);
  EXPECT_EQ(tex.height, 48);
  EXPECT_TRUE(HasColour(tex)) << "first frame is black";
  EXPECT_FALSE(player_->isPlaying());

  // Prepared and not playing: the picture holds.
  const uint64_t held = tex.version;
  for (int i = 0; i < 10; ++i) Step(1 / 30.f);
  EXPECT_EQ(tex.version, held);

  player_->Play();
  for (int i = 0; i < 75; ++i) Step(1 / 30.f); // 2.5 s of a 1 s clip
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_EQ(player_->loopCount(), 2);
  EXPECT_EQ(ends, 2);
  EXPECT_GT(tex.version, held + 20);
  EXPECT_TRUE(HasColour(tex));
  EXPECT_LT(player_->time(), 1.0);

  player_->Stop();
  EXPECT_FALSE(player_->isPrepared());
  EXPECT_FALSE(player_->isPlaying());
}

TEST_F(VideoTest, WithoutLoopingItStopsAtTheEnd) {
  player_->url = clip_.string();
  player_->isLooping = false;
  int ends = 0;
  player_->loopPointReached = [&](VideoPlayer&) { ++ends; };
  player_->Play(); // prepares, then plays by itself
  // Ready first (the process's first video also maps FFmpeg), then the clip's frames.
  ASSERT_TRUE(player_->WaitPrepared(10.0));
  for (int i = 0; i < 60 && player_->isPlaying() == player_->isPrepared(); ++i) Step(1 / 30.f);
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_EQ(ends, 1);
}

TEST_F(VideoTest, BadFilesFailPreparationCleanly) {
  testvideo::Truncate(clip_, dir_ / "truncated.mp4", static_cast<size_t>(fs::file_size(clip_) / 2));
  std::ofstream(dir_ / "text.mp4") << "this is not a video\n";
  std::ofstream(dir_ / "empty.mp4");
  // A playlist dressed as a video must not make the decoder open what it lists.
  std::ofstream(dir_ / "playlist.mp4") << "#EXTM3U\n#EXTINF:1,\n" << clip_.string() << "\n";
  for (const char* name : {"truncated.mp4", "text.mp4", "empty.mp4", "playlist.mp4", "missing.mp4"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    int errors = 0;
    player_->errorReceived = [&](VideoPlayer&) { ++errors; };
    player_->url = (dir_ / name).string();
    player_->Prepare();
    EXPECT_FALSE(player_->WaitPrepared(10.0));
    for (int i = 0; i < 3; ++i) Step(1 / 30.f);
    EXPECT_FALSE(player_->isPrepared());
    EXPECT_TRUE(player_->failed());
    EXPECT_EQ(errors, 1);
    bool logged = false;
    for (const auto& line : log.Lines()) logged |= line.rfind("video: cannot play", 0) == 0;
    EXPECT_TRUE(logged);
    player_->Stop();
  }
}

// H.264 clips a few pixels on a side: the scaler writes whole SIMD blocks and
// aligned rows, more than width * height * 4 bytes. Each one either plays at its
// own size; none may write past a frame.
TEST_F(VideoTest, TinyH264ClipsPlayAtTheirOwnSize) {
  const struct {
    int width, height;
  } sizes[] = {{2, 2}, {4, 4}, {2, 4}, {4, 2}, {2, 64}, {64, 2}, {6, 2}, {2, 6}, {16, 2}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    const fs::path file = dir_ / ("tiny_" + name + ".mp4");
    if (!testvideo::MakeH264(file, size.width, size.height)) GTEST_SKIP() << "ffmpeg has no H.264 encoder";
    player_->url = file.string();
    player_->isLooping = true;
    player_->playOnAwake = false;
    player_->Prepare();
    ASSERT_TRUE(player_->WaitPrepared(10.0));
    const Texture& tex = *player_->texture();
    EXPECT_EQ(tex.width, size.width);
    EXPECT_EQ(tex.height, size.height);
    EXPECT_EQ(tex.rgba.size(), static_cast<size_t>(size.width * size.height * 4));
    EXPECT_TRUE(HasColour(tex));
    player_->Play();
    for (int i = 0; i < 20; ++i) Step(1 / 30.f); // a loop and a half: every slot is written
    EXPECT_GE(player_->loopCount(), 1);
    player_->Stop();
  }
}

TEST_F(VideoTest, AFolderKeepsThePlayerFromFollowingALinkOut) {
  const fs::path folder = dir_ / "data";
  fs::create_directories(folder / "Video");
  fs::create_symlink(clip_, folder / "Video" / "linked.mp4");
  fs::copy_file(clip_, folder / "Video" / "own.mp4");
  fs::create_directory_symlink(dir_, folder / "Linked");
  const struct {
    fs::path file;
    bool plays;
  } cases[] = {
      {folder / "Video" / "own.mp4", true},
      {folder / "Video" / "linked.mp4", false},
      {folder / "Linked" / "clip.mp4", false},
      {folder / "Video" / ".." / ".." / "clip.mp4", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    int errors = 0;
    player_->errorReceived = [&](VideoPlayer&) { ++errors; };
    player_->folder = folder;
    player_->url = c.file.string();
    player_->Prepare();
    EXPECT_EQ(player_->WaitPrepared(10.0), c.plays);
    EXPECT_EQ(player_->failed(), !c.plays);
    EXPECT_EQ(errors, c.plays ? 0 : 1);
    player_->Stop();
  }
}
