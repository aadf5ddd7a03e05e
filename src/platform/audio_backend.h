#pragma once
// What the audio system needs from an output: channels that play clips. A platform
// backend sounds (the desktop's mixer, sdl/audio_mixer.cpp, which owns its own
// handles on the clips' samples); the silent one (headless/) only keeps the books.
// The audio system keeps every clip on a channel alive until the channel plays
// another or the output closes, so a backend may point into its samples.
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
  virtual bool outputting() const = 0;
  // A stream mixed in as the output plays; false when this output cannot.
  virtual bool AttachStream(AudioStream&) { return false; }
  virtual void DetachStream(AudioStream&) {}
};

std::unique_ptr<AudioBackend> MakeSilentBackend(int channels, int reserved);
