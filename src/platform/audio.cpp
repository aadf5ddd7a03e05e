/*
 * Turns mono samples into 16-bit stereo clips and plays them on numbered channels of an output
 * that is created on first use. Each source goes through the engine's audio system, which passes
 * the call to the backend and notes which source owns the channel and which clip it holds. Those
 * owner marks are how a source later finds its channels again to stop, query or mute them. When no
 * real output opens, a silent backend takes its place, so callers follow the same path either way.
 */
#include "platform/audio.h"

#include "platform/audio_backend.h"
#include "platform/audio_stream.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

// ------------------------------------------------------------------ clip

AudioClip::AudioClip(std::string name, const std::vector<float>& mono)
    : name_(std::move(name)), frames_(static_cast<int>(mono.size())) {
  Fill(mono);
}

// Only stores the generator; a negative frame count becomes 0.
AudioClip::AudioClip(std::string name, int frames, std::function<std::vector<float>()> make)
    : name_(std::move(name)), frames_(std::max(frames, 0)), make_(std::move(make)) {}

// Several threads may ask at once: one runs the generator while the others wait, and all then read
// the same finished samples.
const std::vector<int16_t>& AudioClip::pcm() const {
  std::call_once(made_, [this] {
    if (!make_) return;
    std::vector<float> mono = make_();
    // Frees whatever the generator captured, as it can't run again.
    make_ = nullptr;
    // The length was promised before the samples existed: it holds.
    if (mono.size() != static_cast<size_t>(frames_)) {
      spdlog::warn("audio: clip '{}' made {} frames, not {}", name_, mono.size(), frames_);
      // With 100 frames promised, 90 samples gain 10 of silence and 110 lose their last 10.
      mono.resize(static_cast<size_t>(frames_), 0.0f);
    }
    Fill(mono);
  });
  return pcm_;
}

void AudioClip::Fill(const std::vector<float>& mono) const {
  pcm_.resize(mono.size() * kChannels);
  for (size_t i = 0; i < mono.size(); ++i) {
    const float s = std::clamp(mono[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends within int16: 1.0 gives 32767, -1.0 gives -32767 and 0.5
    // rounds to 16384.
    const auto v = static_cast<int16_t>(std::lround(s * 32767.0f));
    pcm_[2 * i] = v;
    pcm_[2 * i + 1] = v;
  }
}

// ------------------------------------------------------------------ system

namespace {
bool ValidChannel(int ch) { return ch >= 0 && ch < AudioSystem::kChannelCount; }
} // namespace

AudioSystem::AudioSystem(AudioOutputOpener openOutput) : openOutput_(std::move(openOutput)) {}

AudioSystem::~AudioSystem() { Close(); }

// The first outcome, real or silent, is kept until Close(), so a failed open isn't retried on
// every sound.
AudioBackend& AudioSystem::Backend() {
  if (backend_) return *backend_;
  std::string error = openOutput_ ? "audio turned off" : "headless";
  if (!forceSilent_ && openOutput_) backend_ = openOutput_(kChannelCount, kReservedChannels, error);
  if (backend_) {
    spdlog::info("audio: output open");
  } else {
    if (!loggedSilent_) {
      spdlog::warn("audio: no sound ({}); playing silently", error);
      loggedSilent_ = true;
    }
    backend_ = MakeSilentBackend(kChannelCount, kReservedChannels);
  }
  return *backend_;
}

bool AudioSystem::Open() { return Backend().outputting(); }

// Channel reservations survive, so a source keeps its number when the output reopens; streams
// don't, and must be attached again.
void AudioSystem::Close() {
  backend_.reset(); // the output no longer reads any clip or stream after this
  owner_.fill(nullptr);
  for (auto& clip : sounding_) clip.reset();
  for (AudioStream*& stream : streams_) {
    if (stream) {
      stream->attached_ = false;
      stream->system_ = nullptr;
    }
    stream = nullptr;
  }
}

void AudioSystem::ForceSilent(bool silent) {
  if (forceSilent_ == silent) return;
  forceSilent_ = silent;
  // Drops the current backend so that the next use chooses again under the new setting.
  Close();
}

bool AudioSystem::isOutputting() const { return backend_ && backend_->outputting(); }

int AudioSystem::Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop, int volume,
                      const void* owner, double now) {
  if (!clip) return -1;
  const int ch = Backend().Play(channel, *clip, loop, volume, now);
  if (ValidChannel(ch)) {
    owner_[static_cast<size_t>(ch)] = owner;
    // Replaces the channel's previous clip only after the backend has been given the new one.
    sounding_[static_cast<size_t>(ch)] = clip;
  }
  return ch;
}

// Leaves the owner and clip recorded; they change when the channel is played again, disowned or
// closed.
void AudioSystem::Halt(int channel) {
  if (backend_ && ValidChannel(channel)) backend_->Halt(channel);
}

bool AudioSystem::Playing(int channel, double now) const {
  return backend_ && ValidChannel(channel) && backend_->Playing(channel, now);
}

void AudioSystem::SetVolume(int channel, int volume) {
  if (backend_ && ValidChannel(channel)) backend_->SetVolume(channel, volume);
}

const void* AudioSystem::Owner(int channel) const {
  return ValidChannel(channel) ? owner_[static_cast<size_t>(channel)] : nullptr;
}

// Owners are compared by address alone, so a departing source must be erased before its address
// can be reused.
void AudioSystem::Disown(const void* owner) {
  for (auto& o : owner_)
    if (o == owner) o = nullptr;
}

// The slot index is the channel number itself, 0 to 3.
int AudioSystem::ReserveChannel() {
  for (size_t i = 0; i < reservedTaken_.size(); ++i) {
    if (!reservedTaken_[i]) {
      reservedTaken_[i] = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void AudioSystem::ReleaseChannel(int channel) {
  if (channel >= 0 && channel < static_cast<int>(reservedTaken_.size()))
    reservedTaken_[static_cast<size_t>(channel)] = false;
}

bool AudioSystem::AttachStream(AudioStream& stream) {
  if (stream.attached()) return true;
  auto free = std::find(streams_.begin(), streams_.end(), nullptr);
  if (free == streams_.end()) {
    spdlog::warn("audio: too many streams; one stays silent");
    return false;
  }
  // The slot is taken only once the backend accepts, so a refusal leaves nothing to undo.
  if (!Backend().AttachStream(stream)) return false;
  *free = &stream;
  stream.system_ = this;
  stream.attached_ = true;
  return true;
}

void AudioSystem::DetachStream(AudioStream& stream) {
  if (!stream.attached()) return;
  if (backend_) backend_->DetachStream(stream); // waits out a mixer read in progress
  for (AudioStream*& slot : streams_)
    if (slot == &stream) slot = nullptr;
  stream.attached_ = false;
  stream.system_ = nullptr;
}

// ------------------------------------------------------------------ source

int AudioSource::mixVolume() const {
  if (mute_) return 0;
  // Full volume gives 128, 0.5 gives 64; out-of-range volumes are clamped here, not when set.
  return static_cast<int>(std::lround(std::clamp(volume_, 0.0f, 1.0f) * AudioClip::kMaxVolume));
}

double AudioSource::now() const { return attached() ? engine().time().unscaledTime() : 0.0; }

AudioSystem* AudioSource::system() const { return attached() ? &engine().audio() : nullptr; }

void AudioSource::Play() {
  if (!clip) {
    spdlog::warn("audio: source on '{}' has no clip", gameObject().name());
    return;
  }
  AudioSystem* audio = system();
  if (!audio) return;
  // A reserved channel while the source is in use; without one, any free channel.
  if (channel_ < 0) channel_ = audio->ReserveChannel();
  if (channel_ >= 0) audio->Halt(channel_);
  const int ch = audio->Play(channel_, clip, loop, mixVolume(), this, now());
  if (ch < 0) spdlog::warn("audio: no free channel for '{}'", clip->name());
  playing_ = clip;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot) {
  AudioSystem* audio = system();
  if (!oneShot || !audio) return;
  // Passing this source as owner lets Stop() and volume changes reach the one-shot too.
  if (audio->Play(-1, oneShot, false, mixVolume(), this, now()) < 0) {
    spdlog::debug("audio: every channel busy, '{}' dropped", oneShot->name());
    return;
  }
  // Keep the last few alive while they may still sound.
  oneShots_[static_cast<size_t>(nextOneShot_)] = oneShot;
  // Slots run 0, 1, 2, 3, then 0 again, so a fifth one-shot replaces the first.
  nextOneShot_ = (nextOneShot_ + 1) % static_cast<int>(oneShots_.size());
}

void AudioSource::Stop() {
  AudioSystem* audio = system();
  if (!audio) return;
  for (int ch = 0; ch < AudioSystem::kChannelCount; ++ch)
    if (audio->Owner(ch) == this) audio->Halt(ch);
}

bool AudioSource::isPlaying() const {
  const AudioSystem* audio = system();
  if (!audio) return false;
  const double t = now();
  for (int ch = 0; ch < AudioSystem::kChannelCount; ++ch)
    if (audio->Owner(ch) == this && audio->Playing(ch, t)) return true;
  return false;
}

void AudioSource::ApplyVolume() {
  AudioSystem* audio = system();
  if (!audio) return;
  const int v = mixVolume();
  for (int ch = 0; ch < AudioSystem::kChannelCount; ++ch)
    if (audio->Owner(ch) == this) audio->SetVolume(ch, v);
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

// Stop() finds channels by owner, so it must run before Disown(). Resetting the channel to -1
// makes a repeated call harmless: it can't free a channel another source has since reserved.
void AudioSource::Release() {
  Stop();
  if (AudioSystem* audio = system()) {
    audio->Disown(this);
    audio->ReleaseChannel(channel_);
  }
  channel_ = -1;
}

void AudioSource::OnDisable() { Release(); }

void AudioSource::OnDestroy() { Release(); }
