#pragma once
// Sound: clips of PCM samples and the sources that play them.
//
// The output is fixed at 44100 Hz, signed 16-bit, stereo; the backend converts to
// whatever the device wants, so clips are made once in that format and handed to it
// without copies. The engine owns the audio system (Engine::audio()); the platform
// gives it a way to open an output (the desktop's is SDL2_mixer, sdl/audio_mixer.cpp),
// which is opened on first use (or by AudioSystem::Open). Without one, or when it cannot
// be opened (a headless machine without an audio driver), the system keeps silent
// bookkeeping instead: sources still report playing for the clip's length, measured
// in the engine's unscaled time, and the failure is logged once.
//
// Each source owns one channel for its clip (music, looping or not) and plays
// one-shots on free channels on top of it. Muting takes effect at once on every
// channel the source is sounding on. A channel keeps the clip it plays alive.
#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioBackend;
class AudioStream;

class AudioClip {
public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kMaxVolume = 128;

  // Takes mono samples in [-1, 1] at kSampleRate (values outside are clipped).
  AudioClip(std::string name, const std::vector<float>& mono);
  // A clip of `frames` frames whose mono samples `make` gives when they are first
  // wanted (generated music a headless run never hears); its length is known before.
  AudioClip(std::string name, int frames, std::function<std::vector<float>()> make);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int frameCount() const { return frames_; }
  float length() const { return static_cast<float>(frameCount()) / kSampleRate; } // seconds
  // Interleaved stereo; a lazy clip makes its samples here, once (from any thread).
  const std::vector<int16_t>& pcm() const;

private:
  std::string name_;
  int frames_ = 0;
  mutable std::vector<int16_t> pcm_;
  mutable std::function<std::vector<float>()> make_;
  mutable std::once_flag made_;
  void Fill(const std::vector<float>& mono) const;
};

// Opens the platform's output with `channels` channels, the first `reserved` of them
// kept for sources; null (with the reason in `error`) when no device can be opened.
using AudioOutputOpener =
    std::function<std::unique_ptr<AudioBackend>(int channels, int reserved, std::string& error)>;

// The engine's sound service: one output, its channels and the streams mixed in.
class AudioSystem {
public:
  static constexpr int kChannelCount = 16;
  static constexpr int kReservedChannels = 4; // one per source that plays its own clip

  // Without an opener the system is always silent (headless runs and most tests).
  explicit AudioSystem(AudioOutputOpener openOutput = nullptr);
  ~AudioSystem(); // stops every channel and closes the output before clips may go
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Opens the output now (does nothing when already open or silent). Returns
  // whether real output is running.
  bool Open();
  // Stops every channel and closes the output; the next use opens it again.
  void Close();
  // Never try the output (a user choice); closes it if open.
  void ForceSilent(bool silent);
  bool isOutputting() const;

  // --- used by AudioSource
  // Plays `clip` on `channel` (-1: any free, unreserved channel). Returns the
  // channel used, or -1 when none was free.
  int Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop, int volume, const void* owner,
           double now);
  void Halt(int channel);
  bool Playing(int channel, double now) const;
  void SetVolume(int channel, int volume); // 0..AudioClip::kMaxVolume
  const void* Owner(int channel) const;
  void Disown(const void* owner);
  // A reserved channel for a source's own clip, or -1 when all are taken.
  int ReserveChannel();
  void ReleaseChannel(int channel);

  // --- streamed sound (audio_stream.h), mixed over the channels
  // Lets the output pull `stream` while it plays. False when there is no device
  // (silent books) or too many streams: the stream then never advances.
  bool AttachStream(AudioStream& stream);
  void DetachStream(AudioStream& stream);

private:
  AudioOutputOpener openOutput_;
  std::unique_ptr<AudioBackend> backend_;
  bool forceSilent_ = false;
  bool loggedSilent_ = false;
  std::array<const void*, kChannelCount> owner_{};
  std::array<std::shared_ptr<AudioClip>, kChannelCount> sounding_{}; // kept alive while on a channel
  std::array<bool, kReservedChannels> reservedTaken_{};
  std::array<AudioStream*, 4> streams_{}; // attached to the backend

  AudioBackend& Backend();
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
  AudioSystem* system() const; // the engine's, null when not in one
  void ApplyVolume();
  void Release();
};
