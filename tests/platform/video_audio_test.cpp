// A video's sound on SDL's disk driver: what the mixer played ends up in a file.
#include "platform/audio.h"
#include "platform/desktop/desktop_video.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/video.h"
#include "support/DiskAudio.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What was mixed before a change may still come out: a few device buffers.
constexpr size_t kMargin = 4 * 1024 * 4;

// Fixture that plays a generated clip through SDL's disk driver, so a test can compare what the
// player reports with the bytes the mixer wrote. Each test marks places in the output with
// OutputBytes while it runs and reads the samples back after closing the audio, because Close is
// what flushes the file.
class VideoAudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testvideo::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg command-line tool not installed";
    dir_ = fs::temp_directory_path() / ("catarena-videoaudio-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Named after the running test, so tests sharing one process, and so one folder, do not write
    // to the same file.
    out_ = dir_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
    // SDL picks its audio driver when audio is opened, so the device is closed and opened again
    // once both variables are set.
    engine_.audio().Close();
    ASSERT_TRUE(engine_.audio().Open()) << "SDL's disk audio driver did not open";
    // The callback fills player_ while the scene loads, so LoadSceneNow has to come before a test
    // touches the player.
    engine_.scenes().Register(
        0, "video", [this](Scene& s) { player_ = s.CreateRoot("player")->AddComponent<VideoPlayer>(); });
    engine_.scenes().LoadSceneNow(0);
  }
  // googletest calls this after a skipped SetUp too. The error_code overload keeps a failed
  // removal from throwing.
  void TearDown() override {
    engine_.audio().Close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Prepare(testvideo::Tone tone, double seconds) {
    const fs::path clip = dir_ / "clip.mp4";
    ASSERT_TRUE(testvideo::Make(clip, seconds, 10, tone));
    player_->url = clip.string();
    player_->playOnAwake = false;
    player_->Prepare();
    ASSERT_TRUE(player_->WaitPrepared(10.0));
  }
  // Frames of `dt` game time for `seconds` of wall time.
  void Run(double seconds, float dt = 1 / 60.f) {
    // The device consumes sound in real time, so the loop is bounded by the wall clock. The time
    // given to the engine is dt alone, which lets a test run the two clocks at different speeds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      engine_.Frame(dt);
    }
  }
  size_t OutputBytes() const { return static_cast<size_t>(fs::file_size(out_)); }

  Engine engine_{EngineConfig{}, {.audioOutput = OpenMixerBackend, .videoOpener = OpenDesktopVideo}};
  VideoPlayer* player_ = nullptr;
  fs::path dir_, out_;
};

} // namespace

TEST_F(VideoAudioTest, ToneSoundsOnlyWhilePlayingAndNotMuted) {
  Prepare(testvideo::Tone::Sine, 4.0);
  player_->isLooping = true;
  Run(0.25); // prepared and held: nothing heard yet
  EXPECT_FALSE(player_->audioPlaying());

  struct Phase {
    const char* name;
    bool playing, mute, gameMute, loud;
  };
  bool gameMute = false;
  // The player gets a pointer, so the loop below switches the game's sound by writing the local
  // variable.
  player_->muteFlag = &gameMute;
  const Phase phases[] = {
      {"playing", true, false, false, true},
      {"paused", false, false, false, false},
      {"muted", true, true, false, false},
      {"game sound off", true, false, true, false},
      {"game sound back on", true, false, false, true},
  };
  struct Span {
    size_t from, to;
  };
  std::vector<Span> spans;
  for (const Phase& p : phases) {
    player_->mute = p.mute;
    gameMute = p.gameMute;
    if (p.playing)
      player_->Play();
    else
      player_->Pause();
    // Taken after the state change. Sound mixed just before it can still land behind this mark,
    // which is why the check below skips kMargin bytes.
    const size_t from = OutputBytes();
    Run(0.4);
    spans.push_back({from, OutputBytes()});
    // Compared with playing, not with loud: a muted video still counts as playing its audio.
    EXPECT_EQ(player_->audioPlaying(), p.playing) << p.name;
  }
  player_->Stop();
  engine_.audio().Close(); // flushes the file

  EXPECT_EQ(Loud(ReadSamples(out_, 0, spans[0].from)), 0) << "sound before Play";
  for (size_t i = 0; i < spans.size(); ++i) {
    SCOPED_TRACE(phases[i].name);
    const auto samples = ReadSamples(out_, spans[i].from + kMargin, spans[i].to);
    // Without enough samples the silent phases would pass on an empty span.
    ASSERT_GT(samples.size(), 4000u);
    if (phases[i].loud)
      EXPECT_GT(Loud(samples), static_cast<int>(samples.size() / 2));
    else
      EXPECT_EQ(Loud(samples), 0);
  }
}

TEST_F(VideoAudioTest, PictureFollowsTheSoundNotTheGameClockAcrossLoops) {
  Prepare(testvideo::Tone::Sine, 1.0);
  player_->isLooping = true;
  const uint64_t first = player_->texture()->version;
  const size_t playedFrom = OutputBytes();
  player_->Play();
  const auto start = std::chrono::steady_clock::now();
  // About 100 frames of 16 ms fit in 1.6 s, and 100 / 600 is the 0.16 s. A picture driven by dt
  // would not even finish the first pass.
  Run(1.6, 1 / 600.f); // the game clock would move about 0.16 s
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(player_->audioPlaying());
  ASSERT_EQ(player_->loopCount(), 1);
  // One full pass of the 1 s clip plus the position in the second, so about 1.6 here. The range
  // allows more lag than lead, since sound is heard after it is mixed.
  const double played = 1.0 + player_->time();
  EXPECT_GT(played, wall - 0.25);
  EXPECT_LT(played, wall + 0.05);
  EXPECT_GE(player_->texture()->version, first + 12); // the 10 fps picture moved on with it

  // Paused, the clock holds.
  player_->Pause();
  const double held = player_->time();
  Run(0.3);
  EXPECT_DOUBLE_EQ(player_->time(), held);
  engine_.audio().Close();
  // The second pass sounds too.
  const size_t bytesPerSecond = AudioClip::kSampleRate * AudioClip::kChannels * sizeof(int16_t);
  // From 1.1 s to 1.5 s after Play, inside the second pass of the 1 s clip and clear of the loop
  // point. Multiplying before dividing keeps the integer arithmetic exact.
  const auto second =
      ReadSamples(out_, playedFrom + bytesPerSecond * 11 / 10, playedFrom + bytesPerSecond * 3 / 2);
  ASSERT_GT(second.size(), 20000u);
  EXPECT_GT(Loud(second), static_cast<int>(second.size() / 2));
}

TEST_F(VideoAudioTest, WithoutUsableSoundThePictureRunsOnTheGameClock) {
  for (auto tone : {testvideo::Tone::None, testvideo::Tone::Corrupt}) {
    SCOPED_TRACE(tone == testvideo::Tone::None ? "no audio track" : "corrupt audio track");
    LogCapture log;
    Prepare(tone, 2.0);
    player_->Play();
    // 30 frames of 1/30 s make 1.0 s of game time in far less wall time, and stay short of the
    // clip's 2 s end. A position near 1.0 therefore shows that dt drives the picture.
    for (int i = 0; i < 30; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine_.Frame(1 / 30.f);
    }
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_FALSE(player_->audioPlaying());
    EXPECT_NEAR(player_->time(), 1.0, 0.1);
    bool dropped = false;
    for (const auto& line : log.Lines()) dropped |= line.rfind("video: audio of", 0) == 0;
    // A clip without an audio track is normal and logs nothing; only a track that cannot be used
    // is reported.
    EXPECT_EQ(dropped, tone == testvideo::Tone::Corrupt);
    player_->Stop();
    engine_.audio().Close(); // flushes the file; the next Prepare opens it afresh
    EXPECT_EQ(Loud(ReadSamples(out_)), 0);
  }
}
