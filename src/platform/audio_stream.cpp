/*
 * Carries PCM from a producer thread to the mixer through a fixed ring indexed by frame counters
 * taken modulo capacity_. Write places samples at their timeline position and advances write_;
 * MixInto adds them to the output and advances read_, which heardSeconds turns into seconds.
 * mutex_ guards the ring, both counters and the record of the last mix, while play state and
 * volume are atomics. Both methods keep the fill, write_ - read_, between 0 and capacity_.
 */
#include "platform/audio_stream.h"

#include "platform/audio.h"

#include <algorithm>
#include <cstring>

namespace {
// Positions nearer than this (10 ms) count as contiguous: timestamps jitter.
constexpr int64_t kSlackFrames = AudioClip::kSampleRate / 100;
} // namespace

AudioStream::AudioStream(double capacitySeconds)
    : capacity_(std::max<int64_t>(AudioClip::kSampleRate / 10,
                                  static_cast<int64_t>(capacitySeconds * AudioClip::kSampleRate))) {
  ring_.assign(static_cast<size_t>(capacity_ * AudioClip::kChannels), 0);
}

AudioStream::~AudioStream() {
  // Leaving the mixer must come before the members are destroyed, because MixInto uses the ring
  // and the mutex.
  if (system_) system_->DetachStream(*this);
}

int AudioStream::Write(int64_t at, const int16_t* stereo, int frames) {
  std::lock_guard lock(mutex_);
  int used = 0;
  if (at > write_ + kSlackFrames) {
    // A gap: silence up to where these samples belong.
    const int64_t pad = std::min(at - write_, capacity_ - (write_ - read_));
    for (int64_t i = 0; i < pad; ++i) {
      const size_t slot = static_cast<size_t>((write_ + i) % capacity_) * AudioClip::kChannels;
      ring_[slot] = 0;
      ring_[slot + 1] = 0;
    }
    write_ += pad;
    // The ring filled up before the gap was closed, so none of the caller's samples are used;
    // offering them again continues the padding from the new write_.
    if (write_ < at) return 0;
  } else if (at < write_ - kSlackFrames) {
    // Late (the mixer went past, or an overlap at a loop): their time is gone.
    used = static_cast<int>(std::min<int64_t>(write_ - at, frames));
    stereo += static_cast<ptrdiff_t>(used) * AudioClip::kChannels;
  }
  int64_t n = std::min<int64_t>(frames - used, capacity_ - (write_ - read_));
  while (n > 0) {
    const int64_t slot = write_ % capacity_;
    // A copy stops at the ring's end and goes on at slot 0: with capacity 100, write_ at 90 and 25
    // frames, the runs are 10 and 15.
    const int64_t run = std::min(n, capacity_ - slot);
    std::memcpy(&ring_[static_cast<size_t>(slot) * AudioClip::kChannels], stereo,
                static_cast<size_t>(run) * AudioClip::kChannels * sizeof(int16_t));
    stereo += run * AudioClip::kChannels;
    write_ += run;
    used += static_cast<int>(run);
    n -= run;
  }
  return used;
}

void AudioStream::SetPlaying(bool playing) { playing_.store(playing, std::memory_order_relaxed); }

void AudioStream::SetVolume(int volume) {
  volume_.store(std::clamp(volume, 0, 128), std::memory_order_relaxed);
}

double AudioStream::heardSeconds() const {
  std::lock_guard lock(mutex_);
  int64_t heard = read_;
  if (playing() && lastMixFrames_ > 0) {
    // The last buffer read is still coming out of the device.
    const double since = std::chrono::duration<double>(Clock::now() - lastMix_).count();
    const auto into = static_cast<int64_t>(since * AudioClip::kSampleRate);
    // With read_ at 1024, a last mix of 512 frames and 256 frames elapsed since, this gives 768.
    // The cap stops the clock at read_ when the next mix is delayed.
    heard = read_ - lastMixFrames_ + std::min<int64_t>(into, lastMixFrames_);
  }
  return static_cast<double>(std::max<int64_t>(0, heard)) / AudioClip::kSampleRate;
}

void AudioStream::MixInto(int16_t* out, int frames) {
  if (!playing() || frames <= 0) return;
  const int volume = volume_.load(std::memory_order_relaxed);
  std::lock_guard lock(mutex_);
  const int64_t have = std::min<int64_t>(write_ - read_, frames);
  if (volume > 0) {
    for (int64_t i = 0; i < have; ++i) {
      const size_t slot = static_cast<size_t>((read_ + i) % capacity_) * AudioClip::kChannels;
      for (int c = 0; c < AudioClip::kChannels; ++c) {
        int16_t& o = out[i * AudioClip::kChannels + c];
        const int v = o + ring_[slot + static_cast<size_t>(c)] * volume / 128;
        o = static_cast<int16_t>(std::clamp(v, -32768, 32767));
      }
    }
  }
  // The clock runs on even where the producer is late.
  read_ += frames;
  // If 300 of 512 frames were ready, read_ is now 212 past write_; pulling write_ up keeps the
  // fill from going negative.
  write_ = std::max(write_, read_);
  lastMixFrames_ = frames;
  lastMix_ = Clock::now();
}
