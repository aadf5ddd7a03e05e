// Sound output on SDL's disk driver: what was played ends up in a file we can read.
// The game-level rules of the audio controller run on the silent books.
#include "content/Synth.h"
#include "match/AudioController.h"
#include "match/SceneController.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/sdl/audio_mixer.h"
#include "support/DiskAudio.h"
#include "support/TestScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct DiskAudioTest : ::testing::Test {
  std::filesystem::path file;
  Engine engine{EngineConfig{}, {.audioOutput = OpenMixerBackend}};
  AudioSource* source = nullptr;

  void SetUp() override {
    file = testsupport::TestScratchDir() / "out.raw";
    std::filesystem::remove(file);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    engine.audio().Close();
    ASSERT_TRUE(engine.audio().Open()) << "SDL's disk audio driver did not open";
    engine.scenes().Register(
        3, "audio", [this](Scene& s) { source = s.CreateRoot("speaker")->AddComponent<AudioSource>(); });
    engine.scenes().LoadSceneNow(3);
  }
  void TearDown() override {
    engine.audio().Close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(file);
  }
};

TEST_F(DiskAudioTest, PlayedClipReachesTheOutput) {
  auto clip = std::make_shared<AudioClip>("kill", Synth::OneShot(AudioController::kSoundKill));
  source->PlayOneShot(clip);
  EXPECT_TRUE(source->isPlaying());
  // The device mixes on its own thread, which a busy machine may hold back.
  Wait(clip->length());
  for (int i = 0; i < 100 && source->isPlaying(); ++i) Wait(0.05);
  EXPECT_FALSE(source->isPlaying());
  engine.audio().Close(); // flushes the file
  const auto samples = ReadSamples(file);
  EXPECT_GT(Loud(samples), clip->frameCount() / 4);
}

// Loudest sample of the output in dB below full scale.
double PeakDbfs(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak ? 20.0 * std::log10(peak / 32768.0) : -200.0;
}

TEST_F(DiskAudioTest, EffectsPeakNearMinusSixAndTheMusicSitsUnderThem) {
  // Each effect alone, as the mixer writes it.
  for (int i = 0; i < Synth::kOneShotCount; ++i) {
    const auto from = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    const auto& clip = Synth::OneShots()[static_cast<size_t>(i)];
    source->PlayOneShot(clip);
    Wait(clip->length() + 0.2);
    const auto to = std::filesystem::file_size(file);
    const double peak = PeakDbfs(ReadSamples(file, from, to));
    EXPECT_NEAR(peak, -6.0, 1.0) << clip->name();
  }
  source->clip = Synth::Music();
  source->SetLoop(true);
  source->Play();
  const auto from = std::filesystem::file_size(file);
  Wait(2.5);
  source->Stop();
  engine.audio().Close();
  const double music = PeakDbfs(ReadSamples(file, from));
  EXPECT_GT(music, -30.0) << "the music did not play";
  EXPECT_LE(music, -6.0 - 4.0) << "the music is not under the effects";
  // The whole loop, not only the part heard here.
  float loopPeak = 0;
  for (float v : Synth::BackgroundTrack()) loopPeak = std::max(loopPeak, std::abs(v));
  EXPECT_LE(20.0 * std::log10(loopPeak), -10.0);
}

TEST_F(DiskAudioTest, MutedMusicIsSilentAndMutingCutsAtOnce) {
  source->clip = Synth::Music();
  source->SetLoop(true);
  source->SetMute(true);
  source->Play();
  Wait(0.3);
  EXPECT_TRUE(source->isPlaying()); // muted, not stopped
  const auto mutedBytes = std::filesystem::file_size(file);
  EXPECT_EQ(Loud(ReadSamples(file)), 0);

  source->SetMute(false);
  Wait(0.3);
  source->SetMute(true);
  const auto cutAt = std::filesystem::file_size(file);
  Wait(0.3);
  engine.audio().Close();
  EXPECT_GT(cutAt, mutedBytes);
  const auto all = ReadSamples(file);
  EXPECT_GT(Loud(all), 1000);
  // What was already mixed may still come out: a few device buffers.
  const size_t margin = 4 * 1024 * 4;
  ASSERT_GT(std::filesystem::file_size(file), cutAt + margin);
  EXPECT_EQ(Loud(ReadSamples(file, cutAt + margin)), 0);
}

// The controller's rules, on the silent books (time is the engine's).
struct AudioControllerTest : ::testing::Test {
  Engine engine;
  AudioController* audio = nullptr;

  void SetUp() override {
    SceneController::ResetProcessFlagsForTests();
    engine.scenes().Register(3, "audio", [this](Scene& s) {
      GameObject* root = s.CreateRoot("SceneController");
      audio = root->AddComponent<AudioController>();
      audio->bgSource = root->CreateChild("music")->AddComponent<AudioSource>();
      audio->oneHitSource = root->CreateChild("sounds")->AddComponent<AudioSource>();
      audio->bgClip = {Synth::Music()};
      audio->oneHit.assign(Synth::OneShots().begin(), Synth::OneShots().end());
    });
    engine.scenes().LoadSceneNow(3);
  }
  void TearDown() override { SceneController::ResetProcessFlagsForTests(); }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) engine.Frame(1.0f / 60);
  }
};

TEST_F(AudioControllerTest, MusicLoopsUnlessMutedWhenItStarts) {
  audio->PlayMusicBackground();
  Seconds(0.5f + Synth::Music()->length());
  EXPECT_TRUE(audio->bgSource->isPlaying());
  SceneController::isMuteMusic = true; // takes effect at the next start
  EXPECT_TRUE(audio->bgSource->isPlaying());
  audio->PlayMusicBackground();
  EXPECT_FALSE(audio->bgSource->isPlaying());
}

TEST_F(AudioControllerTest, GameOverSoundIsSkippedWhileAnotherPlaysAndMuteSilencesOneShots) {
  audio->PlayOneHit(AudioController::kSoundHit, false);
  audio->PlayOneHit(AudioController::kSoundLose, true); // the hit still sounds: skipped
  Seconds(0.4f);                                        // the hit is over; the lose sound would not be
  EXPECT_FALSE(audio->oneHitSource->isPlaying());

  audio->PlayOneHit(AudioController::kSoundLose, true);
  EXPECT_TRUE(audio->oneHitSource->isPlaying());
  audio->oneHitSource->Stop();

  SceneController::isMuteSound = true;
  audio->PlayOneHit(AudioController::kSoundWin, false);
  EXPECT_FALSE(audio->oneHitSource->isPlaying());
}

// A one-shot sounds to its end even when nothing of the game holds it any more
// (a source keeps only its last few): the engine's audio keeps what its channels play.
TEST(EngineAudioTest, AOneShotPlaysOnAfterItsLastHolderLetsGo) {
  Engine engine; // silent books: the same keeping as with a device
  AudioSource* source = nullptr;
  engine.scenes().Register(3, "audio",
                           [&](Scene& s) { source = s.CreateRoot("speaker")->AddComponent<AudioSource>(); });
  engine.scenes().LoadSceneNow(3);
  auto longClip = std::make_shared<AudioClip>("long", std::vector<float>(AudioClip::kSampleRate, 0.5f));
  const std::weak_ptr<AudioClip> watch = longClip;
  source->PlayOneShot(longClip);
  longClip.reset();
  for (int i = 0; i < 6; ++i)
    source->PlayOneShot(std::make_shared<AudioClip>("tick", std::vector<float>(100, 0.5f)));
  ASSERT_FALSE(watch.expired());
  engine.Frame(0.5f);
  EXPECT_TRUE(source->isPlaying());
  engine.audio().Close(); // the output goes: so does what it was keeping
  EXPECT_TRUE(watch.expired());
}

} // namespace

// Music is made when first played, not when the game scene is built: its length is
// known before, it is made once however many threads ask, and it keeps that length.
TEST(LazyClipTest, KnowsItsLengthBeforeItsSamplesAndMakesThemOnce) {
  std::atomic<int> made{0};
  const AudioClip clip("lazy", 4410, [&made] {
    ++made;
    return std::vector<float>(4410, 0.5f);
  });
  EXPECT_FLOAT_EQ(clip.length(), 0.1f);
  EXPECT_EQ(made, 0);
  std::vector<std::thread> players;
  for (int i = 0; i < 4; ++i) players.emplace_back([&clip] { EXPECT_EQ(clip.pcm().size(), 2u * 4410); });
  for (auto& t : players) t.join();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(clip.pcm()[0], 16384);

  const AudioClip wrong("wrong", 100, [] { return std::vector<float>(30, 1.0f); });
  EXPECT_EQ(wrong.pcm().size(), 2u * 100) << "the length it promised";
  EXPECT_EQ(wrong.frameCount(), 100);
  EXPECT_EQ(Synth::Music()->frameCount(), static_cast<int>(Synth::BackgroundTrack().size()));
}
