#pragma once
// The worker behind VideoPlayer: opens a local file, decodes its first video stream
// into RGBA frames on its own thread and hands them over through a small ring.
// Given a stream, it also decodes the file's first audio track, resampled to the
// output format, onto that stream's timeline (the same seconds as the frames' pts).
// An audio track that cannot be decoded is logged and dropped; the picture goes on.
// Only plain local MP4/QuickTime files are opened: the demuxer and protocol are
// whitelisted, so a file that is really a playlist cannot make FFmpeg read other
// files or the network.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AudioStream;
class Texture;
struct AVFrame;
struct AVPacket;
struct DecodeSession;

class VideoDecoder {
public:
  enum class State { Opening, Ready, Failed };

  // `audio` (may be null: picture only) must outlive the decoder.
  VideoDecoder(std::string path, bool looping, AudioStream* audio = nullptr);
  ~VideoDecoder(); // stops the worker and waits for it
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  State state() const;
  void SetLooping(bool looping);
  // Blocks up to `seconds` of wall time until the state leaves Opening.
  State WaitReady(double seconds);

  // Main thread: the oldest decoded frame, if any (pts in seconds of playback
  // counted over every loop; loop = how many times the file wrapped before it).
  bool Front(double& pts, int& loop) const;
  // Copies the oldest frame into `texture` (sized once) and frees its slot.
  void PopInto(Texture& texture);
  void Drop();
  // The file ended without looping and every frame was taken.
  bool Finished() const;
  // The audio track is being decoded into the stream (not absent, not given up).
  bool audioLive() const { return audioLive_.load(); }

private:
  struct Frame {
    // The scaler writes whole SIMD blocks past the end of a row and past the last
    // row, so a frame's rows sit `stride` bytes apart, from an aligned `offset`,
    // in a buffer with room to spare (see ScaledFrameLayout in the .cpp).
    std::vector<uint8_t> rgba;
    size_t offset = 0;
    int stride = 0;
    int width = 0;
    int height = 0;
    double pts = 0;
    int loop = 0;
  };
  static constexpr int kSlots = 4;

  std::string path_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Frame slots_[kSlots];
  int head_ = 0;
  int count_ = 0;
  State state_ = State::Opening;
  bool looping_ = false;
  bool eof_ = false;
  bool stop_ = false;
  AudioStream* audio_ = nullptr;
  std::atomic<bool> audioLive_{false};
  std::thread worker_;

  void Run();
  // The worker's phases, one decode session through them (see Run()).
  bool OpenPicture(DecodeSession& s);
  void OpenSound(DecodeSession& s);
  bool DecodePackets(DecodeSession& s);
  bool ReceivePictures(DecodeSession& s);
  bool EmitFrame(DecodeSession& s);
  bool SendSound(DecodeSession& s, const AVPacket* packet);
  bool ReceiveSound(DecodeSession& s);
  bool ResampleSound(DecodeSession& s, const AVFrame* in);
  bool DrainDecoders(DecodeSession& s);
  bool StartNextPass(DecodeSession& s);
  // Worker: waits for a free slot; null when stopping.
  Frame* AcquireSlot();
  void CommitSlot();
  void Fail(const std::string& why);
  bool FailAndStop(const std::string& why); // Fail(), then false: `return FailAndStop(...)` in a phase
  // Worker: hands PCM to the stream, waiting while its ring is full; false when stopping.
  bool PushAudio(int64_t at, const int16_t* stereo, int frames);
  void DropAudio(const std::string& why);
  friend struct DecodeSession;
};
