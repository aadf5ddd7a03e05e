#pragma once
// What the audio system needs from an output: channels that play clips. The
// mixer backend (sdl/audio_mixer.cpp) sounds; the silent one only keeps the books.
// Internal to platform/audio.cpp.
#include <memory>
#include <string>

class AudioClip;
class AudioStream;

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // Plays on `channel`, or on a free unreserved one when -1; returns the channel
  // used or -1. `now` is the caller's clock in seconds (the silent books use it).
  virtual int Play(int channel, const AudioClip& clip, bool loop, int volume, double now) = 0;
  virtual void Halt(int channel) = 0;
  virtual bool Playing(int channel, double now) const = 0;
  virtual void SetVolume(int channel, int volume) = 0;
  virtual void Forget(const AudioClip& clip) = 0;
  virtual bool outputting() const = 0;
  // A stream mixed in as the output plays; false when this output cannot.
  virtual bool AttachStream(AudioStream&) { return false; }
  virtual void DetachStream(AudioStream&) {}
};

// Null (with the reason in `error`) when no device can be opened.
std::unique_ptr<AudioBackend> OpenMixerBackend(int channels, int reserved, std::string& error);
std::unique_ptr<AudioBackend> MakeSilentBackend(int channels, int reserved);
