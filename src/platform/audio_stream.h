#pragma once
// Sound made while it plays (a video's soundtrack). A producer thread writes PCM in
// the output format (AudioClip::kSampleRate, S16, stereo) at frame positions on the
// stream's timeline; the mixer reads it as it plays. The read position is the clock:
// it moves on only while the stream plays, silence fills in where the producer is
// late, and samples that arrive after their time are dropped, so what is heard stays
// on the timeline. The ring is allocated once; nothing allocates after that.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

class AudioSystem;

class AudioStream {
public:
  explicit AudioStream(double capacitySeconds = 2.0);
  ~AudioStream(); // leaves the mixer first
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // --- producer (one thread)
  // Offers `frames` stereo frames meant to start at timeline frame `at`. Returns how
  // many were used up (written, or dropped as late); fewer than `frames` while the
  // ring is full, and the rest should be offered again later.
  int Write(int64_t at, const int16_t* stereo, int frames);

  // --- owner (main thread)
  void SetPlaying(bool playing);
  void SetVolume(int volume); // 0..128, applied from the next mixer read
  bool playing() const { return playing_.load(std::memory_order_relaxed); }
  // Timeline seconds being heard now, estimated between mixer reads.
  double heardSeconds() const;
  // The mixer pulls it (AudioSystem::AttachStream succeeded and the device is open).
  bool attached() const { return attached_.load(); }

  // --- mixer (audio thread): adds `frames` stereo frames into `out`, saturating.
  void MixInto(int16_t* out, int frames);

private:
  friend class AudioSystem;
  using Clock = std::chrono::steady_clock;

  std::vector<int16_t> ring_; // interleaved stereo, capacity_ frames
  int64_t capacity_ = 0;
  mutable std::mutex mutex_;
  int64_t read_ = 0;  // next frame the mixer takes
  int64_t write_ = 0; // next frame the producer writes; never behind read_
  int lastMixFrames_ = 0;
  Clock::time_point lastMix_{};
  std::atomic<bool> playing_{false};
  std::atomic<int> volume_{128};
  std::atomic<bool> attached_{false};
  AudioSystem* system_ = nullptr; // the one mixing it in, while attached
};
