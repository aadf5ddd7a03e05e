#include "platform/audio.h"

#include "platform/audio_backend.h"
#include "platform/audio_stream.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ------------------------------------------------------------------ clip

AudioClip::AudioClip(std::string name, const std::vector<float>& mono)
    : name_(std::move(name)), chunk_(std::make_unique<Mix_Chunk>()) {
  pcm_.resize(mono.size() * kChannels);
  for (size_t i = 0; i < mono.size(); ++i) {
    const float s = std::clamp(mono[i], -1.0f, 1.0f);
    const auto v = static_cast<int16_t>(std::lround(s * 32767.0f));
    pcm_[2 * i] = v;
    pcm_[2 * i + 1] = v;
  }
  // The chunk only points at our samples: "allocated" 0 keeps the mixer from freeing them.
  chunk_->allocated = 0;
  chunk_->abuf = reinterpret_cast<Uint8*>(pcm_.data());
  chunk_->alen = static_cast<Uint32>(pcm_.size() * sizeof(int16_t));
  chunk_->volume = MIX_MAX_VOLUME;
}

AudioClip::~AudioClip() { AudioSystem::Forget(*this); }

// ------------------------------------------------------------------ system

namespace {

constexpr int kReservedChannels = 4; // one per source that plays its own clip

struct AudioState {
  std::unique_ptr<AudioBackend> backend;
  bool forceSilent = false;
  bool loggedSilent = false;
  bool exitHook = false;
  std::array<const void*, AudioSystem::kChannelCount> owner{};
  std::array<bool, kReservedChannels> reservedTaken{};
  std::array<AudioStream*, 4> streams{}; // attached to the backend
};

// Never destroyed: clips held by static caches may go away after it would have been.
AudioState& State() {
  static AudioState* state = new AudioState;
  return *state;
}

bool ValidChannel(int ch) { return ch >= 0 && ch < AudioSystem::kChannelCount; }

AudioBackend& Backend() {
  AudioState& s = State();
  if (s.backend) return *s.backend;
  std::string error = "audio turned off";
  if (!s.forceSilent) s.backend = OpenMixerBackend(AudioSystem::kChannelCount, kReservedChannels, error);
  if (s.backend) {
    spdlog::info("audio: output open");
    if (!s.exitHook) {
      s.exitHook = true;
      std::atexit(AudioSystem::Close); // stop the mixer thread before samples are freed
    }
  } else {
    if (!s.loggedSilent) {
      spdlog::warn("audio: no sound ({}); playing silently", error);
      s.loggedSilent = true;
    }
    s.backend = MakeSilentBackend(AudioSystem::kChannelCount, kReservedChannels);
  }
  return *s.backend;
}

} // namespace

bool AudioSystem::Open() { return Backend().outputting(); }

void AudioSystem::Close() {
  AudioState& s = State();
  s.backend.reset(); // the mixer no longer reads any stream after this
  s.owner.fill(nullptr);
  for (AudioStream*& stream : s.streams) {
    if (stream) stream->attached_ = false;
    stream = nullptr;
  }
}

void AudioSystem::ForceSilent(bool silent) {
  AudioState& s = State();
  if (s.forceSilent == silent) return;
  s.forceSilent = silent;
  Close();
}

bool AudioSystem::isOutputting() {
  const AudioState& s = State();
  return s.backend && s.backend->outputting();
}

int AudioSystem::Play(int channel, const AudioClip& clip, bool loop, int volume, const void* owner,
                      double now) {
  const int ch = Backend().Play(channel, clip, loop, volume, now);
  if (ValidChannel(ch)) State().owner[static_cast<size_t>(ch)] = owner;
  return ch;
}

void AudioSystem::Halt(int channel) {
  AudioState& s = State();
  if (s.backend && ValidChannel(channel)) s.backend->Halt(channel);
}

bool AudioSystem::Playing(int channel, double now) {
  const AudioState& s = State();
  return s.backend && ValidChannel(channel) && s.backend->Playing(channel, now);
}

void AudioSystem::SetVolume(int channel, int volume) {
  AudioState& s = State();
  if (s.backend && ValidChannel(channel)) s.backend->SetVolume(channel, volume);
}

const void* AudioSystem::Owner(int channel) {
  return ValidChannel(channel) ? State().owner[static_cast<size_t>(channel)] : nullptr;
}

void AudioSystem::Disown(const void* owner) {
  for (auto& o : State().owner)
    if (o == owner) o = nullptr;
}

int AudioSystem::ReserveChannel() {
  auto& taken = State().reservedTaken;
  for (size_t i = 0; i < taken.size(); ++i) {
    if (!taken[i]) {
      taken[i] = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void AudioSystem::ReleaseChannel(int channel) {
  auto& taken = State().reservedTaken;
  if (channel >= 0 && channel < static_cast<int>(taken.size())) taken[static_cast<size_t>(channel)] = false;
}

void AudioSystem::Forget(const AudioClip& clip) {
  AudioState& s = State();
  if (s.backend) s.backend->Forget(clip);
}

bool AudioSystem::AttachStream(AudioStream& stream) {
  if (stream.attached()) return true;
  AudioState& s = State();
  auto free = std::find(s.streams.begin(), s.streams.end(), nullptr);
  if (free == s.streams.end()) {
    spdlog::warn("audio: too many streams; one stays silent");
    return false;
  }
  if (!Backend().AttachStream(stream)) return false;
  *free = &stream;
  stream.attached_ = true;
  return true;
}

void AudioSystem::DetachStream(AudioStream& stream) {
  if (!stream.attached()) return;
  AudioState& s = State();
  if (s.backend) s.backend->DetachStream(stream); // waits out a mixer read in progress
  for (AudioStream*& slot : s.streams)
    if (slot == &stream) slot = nullptr;
  stream.attached_ = false;
}

// ------------------------------------------------------------------ source

int AudioSource::mixVolume() const {
  if (mute_) return 0;
  return static_cast<int>(std::lround(std::clamp(volume_, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

double AudioSource::now() const { return attached() ? engine().time().unscaledTime() : 0.0; }

void AudioSource::Play() {
  if (!clip) {
    spdlog::warn("audio: source on '{}' has no clip", gameObject().name());
    return;
  }
  // A reserved channel while the source is in use; without one, any free channel.
  if (channel_ < 0) channel_ = AudioSystem::ReserveChannel();
  if (channel_ >= 0) AudioSystem::Halt(channel_);
  const int ch = AudioSystem::Play(channel_, *clip, loop, mixVolume(), this, now());
  if (ch < 0) spdlog::warn("audio: no free channel for '{}'", clip->name());
  playing_ = clip;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot) {
  if (!oneShot) return;
  if (AudioSystem::Play(-1, *oneShot, false, mixVolume(), this, now()) < 0) {
    spdlog::debug("audio: every channel busy, '{}' dropped", oneShot->name());
    return;
  }
  // Keep the last few alive while they may still sound.
  oneShots_[static_cast<size_t>(nextOneShot_)] = oneShot;
  nextOneShot_ = (nextOneShot_ + 1) % static_cast<int>(oneShots_.size());
}

void AudioSource::Stop() {
  for (int ch = 0; ch < AudioSystem::kChannelCount; ++ch)
    if (AudioSystem::Owner(ch) == this) AudioSystem::Halt(ch);
}

bool AudioSource::isPlaying() const {
  const double t = now();
  for (int ch = 0; ch < AudioSystem::kChannelCount; ++ch)
    if (AudioSystem::Owner(ch) == this && AudioSystem::Playing(ch, t)) return true;
  return false;
}

void AudioSource::ApplyVolume() {
  const int v = mixVolume();
  for (int ch = 0; ch < AudioSystem::kChannelCount; ++ch)
    if (AudioSystem::Owner(ch) == this) AudioSystem::SetVolume(ch, v);
}

void AudioSource::SetMute(bool muted) {
  mute_ = muted;
  ApplyVolume();
}

void AudioSource::SetVolume(float v) {
  volume_ = v;
  ApplyVolume();
}

void AudioSource::SetLoop(bool looping) { loop = looping; }

void AudioSource::Release() {
  Stop();
  AudioSystem::Disown(this);
  AudioSystem::ReleaseChannel(channel_);
  channel_ = -1;
}

void AudioSource::OnDisable() { Release(); }

void AudioSource::OnDestroy() { Release(); }
