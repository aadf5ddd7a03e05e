// The audio device on SDL2_mixer: fixed 44100 Hz S16 stereo, converted by SDL to
// whatever the device wants.
#include "platform/sdl/audio_mixer.h"

#include "platform/audio.h"
#include "platform/audio_backend.h"
#include "platform/audio_stream.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace {

class MixerBackend final : public AudioBackend {
public:
  MixerBackend(int channels, int reserved) : channels_(channels), reserved_(reserved) {}
  ~MixerBackend() override {
    if (hooked_) Mix_HookMusic(nullptr, nullptr); // returns once no read is running
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int Play(int channel, const AudioClip& clip, bool loop, int volume, double) override {
    // Volume first, so a muted clip never sounds for the first buffer.
    const int ch = channel >= 0 ? channel : FreeChannel();
    if (ch < 0 || ch >= channels_) return -1;
    // Each channel plays from a chunk of ours that points at the clip's samples
    // ("allocated" 0: the mixer never frees them). Halting first means the mixer
    // thread is done with the chunk before it is pointed elsewhere.
    Mix_HaltChannel(ch);
    Mix_Chunk& chunk = chunks_[static_cast<size_t>(ch)];
    chunk.allocated = 0;
    chunk.abuf = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.pcm().data()));
    chunk.alen = static_cast<Uint32>(clip.pcm().size() * sizeof(int16_t));
    chunk.volume = MIX_MAX_VOLUME;
    Mix_Volume(ch, volume);
    return Mix_PlayChannel(ch, &chunk, loop ? -1 : 0);
  }
  void Halt(int channel) override { Mix_HaltChannel(channel); }
  bool Playing(int channel, double) const override { return Mix_Playing(channel) != 0; }
  void SetVolume(int channel, int volume) override { Mix_Volume(channel, volume); }
  bool outputting() const override { return true; }

  // Streams ride on the music hook (the game plays its music on channels). The
  // mixer calls it first, into a zeroed buffer, before the channels go on top.
  bool AttachStream(AudioStream& stream) override {
    {
      std::lock_guard lock(streamsMutex_);
      auto free = std::find(streams_.begin(), streams_.end(), nullptr);
      if (free == streams_.end()) return false;
      *free = &stream;
    }
    if (!hooked_) {
      Mix_HookMusic(&MixerBackend::MixStreams, this);
      hooked_ = true;
    }
    return true;
  }
  void DetachStream(AudioStream& stream) override {
    std::lock_guard lock(streamsMutex_);
    for (AudioStream*& s : streams_)
      if (s == &stream) s = nullptr;
  }

private:
  std::mutex streamsMutex_; // held by the audio thread while it mixes
  std::array<AudioStream*, 4> streams_{};
  bool hooked_ = false;

  static void SDLCALL MixStreams(void* self, Uint8* out, int bytes) {
    auto* backend = static_cast<MixerBackend*>(self);
    const int frames = bytes / static_cast<int>(AudioClip::kChannels * sizeof(int16_t));
    std::lock_guard lock(backend->streamsMutex_);
    for (AudioStream* s : backend->streams_)
      if (s) s->MixInto(reinterpret_cast<int16_t*>(out), frames);
  }

  int channels_;
  int reserved_; // channels 0 .. reserved_-1 belong to sources
  std::vector<Mix_Chunk> chunks_ = std::vector<Mix_Chunk>(static_cast<size_t>(channels_));
  // Mix_PlayChannel(-1) would pick the channel itself, but its volume must be set
  // before it starts.
  int FreeChannel() const {
    for (int ch = reserved_; ch < channels_; ++ch)
      if (!Mix_Playing(ch)) return ch;
    return -1;
  }
};

} // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend(int channels, int reserved, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, 1024, nullptr, 0) !=
      0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(channels);
  return std::make_unique<MixerBackend>(channels, reserved);
}
