#pragma once
// Sound: clips of PCM samples and the sources that play them, on SDL2_mixer.
//
// The output is fixed at 44100 Hz, signed 16-bit, stereo; SDL converts to whatever
// the device wants, so clips are made once in that format and handed to the mixer
// without copies. The device is opened on first use (or by AudioSystem::Open). When
// it cannot be opened (a headless machine without an audio driver) the system keeps
// silent bookkeeping instead: sources still report playing for the clip's length,
// measured in the engine's unscaled time, and the failure is logged once.
//
// Each source owns one mixer channel for its clip (music, looping or not) and plays
// one-shots on free channels on top of it. Muting takes effect at once on every
// channel the source is sounding on.
#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
class AudioStream;

class AudioClip {
public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Takes mono samples in [-1, 1] at kSampleRate (values outside are clipped).
  AudioClip(std::string name, const std::vector<float>& mono);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int frameCount() const { return static_cast<int>(pcm_.size() / kChannels); }
  float length() const { return static_cast<float>(frameCount()) / kSampleRate; } // seconds
  const std::vector<int16_t>& pcm() const { return pcm_; }                        // interleaved stereo
  Mix_Chunk* chunk() const { return chunk_.get(); }

private:
  std::string name_;
  std::vector<int16_t> pcm_;
  std::unique_ptr<Mix_Chunk> chunk_; // points into pcm_; never freed by the mixer
};

// The mixer as a process-wide service: one audio device per process.
class AudioSystem {
public:
  static constexpr int kChannelCount = 16;

  // Opens the device now (does nothing when already open or silent). Returns
  // whether real output is running.
  static bool Open();
  // Stops every channel and closes the device; the next use opens it again.
  static void Close();
  // Never try the device (sim runs, or a user choice); closes it if open.
  static void ForceSilent(bool silent);
  static bool isOutputting();

  // --- used by AudioSource
  // Plays `clip` on `channel` (-1: any free, unreserved channel). Returns the
  // channel used, or -1 when none was free.
  static int Play(int channel, const AudioClip& clip, bool loop, int volume, const void* owner, double now);
  static void Halt(int channel);
  static bool Playing(int channel, double now);
  static void SetVolume(int channel, int volume); // 0..128
  static const void* Owner(int channel);
  static void Disown(const void* owner);
  // A reserved channel for a source's own clip, or -1 when all are taken.
  static int ReserveChannel();
  static void ReleaseChannel(int channel);
  // Halts every channel playing `clip` (the clip is going away).
  static void Forget(const AudioClip& clip);

  // --- streamed sound (audio_stream.h), mixed over the channels
  // Lets the output pull `stream` while it plays. False when there is no device
  // (silent books) or too many streams: the stream then never advances.
  static bool AttachStream(AudioStream& stream);
  static void DetachStream(AudioStream& stream);
};

class AudioSource : public Behaviour {
public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false; // taken when the clip starts

  void Play();
  void Stop(); // also stops the one-shots this source started
  // Plays `oneShot` once on top of whatever this source is playing.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot);
  // The clip or any of this source's one-shots is sounding.
  bool isPlaying() const;
  // Applies `mute` and `volume` now to every channel this source sounds on.
  void SetMute(bool muted);
  void SetVolume(float v); // 0..1
  void SetLoop(bool looping);
  bool mute() const { return mute_; }
  float volume() const { return volume_; }

  void OnDisable() override;
  void OnDestroy() override;

private:
  bool mute_ = false;
  float volume_ = 1.0f;
  int channel_ = -1;                                   // reserved while in use
  std::shared_ptr<AudioClip> playing_;                 // keeps the clip alive while it sounds
  std::array<std::shared_ptr<AudioClip>, 4> oneShots_; // recent one-shots, kept alive
  int nextOneShot_ = 0;

  int mixVolume() const;
  double now() const;
  void ApplyVolume();
  void Release();
};
