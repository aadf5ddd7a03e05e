/*
 * Decodes one local video file with FFmpeg on a worker thread and passes scaled RGBA frames to the
 * caller through a fixed ring of slots. The worker waits for a free slot, fills it and commits it;
 * the caller looks at the oldest frame, then copies or drops it, which wakes the worker again. One
 * mutex guards the ring's indices and the state, stop, loop and end flags, while a slot being
 * filled is written without it. At the end of the file the worker either rewinds, with timestamps
 * running on, or marks the end and returns.
 */
#include "platform/video_decoder.h"

#include "platform/log.h"
#include "platform/render.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
constexpr int kMaxSide = 1280; // larger videos are scaled down; the panel is small

// FFmpeg's own messages go to the developer log at debug level, not to stderr.
void RouteFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_callback([](void*, int level, const char* format, va_list args) {
      // FFmpeg's level numbers grow with verbosity, so this drops everything chattier than a
      // warning before any formatting is done.
      if (level > AV_LOG_WARNING || !spdlog::should_log(spdlog::level::debug)) return;
      char line[512];
      std::vsnprintf(line, sizeof line, format, args);
      std::string text(line);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      spdlog::debug("ffmpeg: {}", text);
    });
  });
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
} // namespace

// Everything FFmpeg owns for one decode; freed on every path out of Run().
struct DecodeSession {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // Each of these calls accepts a null pointer, so a session abandoned halfway through opening is
  // freed the same way as a full one.
  ~DecodeSession() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

VideoDecoder::VideoDecoder(std::string path, bool looping) : path_(std::move(path)), looping_(looping) {
  RouteFfmpegLog();
  // Started last, once the log callback is set and every member is constructed, because Run() uses
  // them at once.
  worker_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a worker about to wait in AcquireSlot() cannot miss it; without
    // the wake-up, join() could wait forever on a full ring.
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

VideoDecoder::State VideoDecoder::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void VideoDecoder::SetLooping(bool looping) {
  std::lock_guard lock(mutex_);
  // The worker reads this only when it reaches the end of the file, so a change takes effect at
  // the end of the current pass and does nothing once the worker has finished.
  looping_ = looping;
}

VideoDecoder::State VideoDecoder::WaitReady(double seconds) {
  std::unique_lock lock(mutex_);
  // Returns early on Ready or Failed; on a timeout the result is still Opening.
  changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [this] { return state_ != State::Opening; });
  return state_;
}

bool VideoDecoder::Front(double& pts, int& loop) const {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return false;
  pts = slots_[head_].pts;
  loop = slots_[head_].loop;
  return true;
}

void VideoDecoder::PopInto(Texture& texture) {
  {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return;
    const Frame& f = slots_[head_];
    // The copy below takes its length from the slot, so the texture must have the slot's size
    // first.
    if (texture.width != f.width || texture.height != f.height) texture.Resize(f.width, f.height);
    std::memcpy(texture.rgba.data(), f.rgba.data(), f.rgba.size());
    texture.Touch();
    // The slot is given up only after the copy: once count_ drops, the worker may overwrite it.
    head_ = (head_ + 1) % kSlots;
    --count_;
  }
  changed_.notify_all();
}

void VideoDecoder::Drop() {
  {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return;
    head_ = (head_ + 1) % kSlots;
    --count_;
  }
  changed_.notify_all();
}

bool VideoDecoder::Finished() const {
  std::lock_guard lock(mutex_);
  // The worker sets eof_ while decoded frames may still wait in the ring, so both conditions are
  // needed.
  return eof_ && count_ == 0;
}

VideoDecoder::Frame* VideoDecoder::AcquireSlot() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stop_ || count_ < kSlots; });
  if (stop_) return nullptr;
  // The first slot past the waiting frames. With 4 slots, head_ 3 and 2 frames waiting, it is (3 +
  // 2) % 4 = 1. It stays uncounted until CommitSlot(), so readers never see it half filled; this
  // relies on there being a single producer.
  return &slots_[(head_ + count_) % kSlots];
}

void VideoDecoder::CommitSlot() {
  {
    std::lock_guard lock(mutex_);
    ++count_;
    if (state_ == State::Opening) state_ = State::Ready; // the first frame is there
  }
  changed_.notify_all();
}

void VideoDecoder::Fail(const std::string& why) {
  spdlog::warn("video: cannot play '{}': {}", path_, why);
  {
    std::lock_guard lock(mutex_);
    state_ = State::Failed;
  }
  changed_.notify_all();
}

void VideoDecoder::Run() {
  DecodeSession s;
  AVDictionary* options = nullptr;
  // Plain local MP4 only: no playlists, no other protocols reached from inside a file.
  av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  s.format = avformat_alloc_context();
  // FFmpeg polls this during blocking reads, so the destructor need not wait for slow input. It
  // locks mutex_ itself, so the worker must not hold that mutex when it calls into the demuxer.
  s.format->interrupt_callback.callback = [](void* self) -> int {
    auto* d = static_cast<VideoDecoder*>(self);
    std::lock_guard lock(d->mutex_);
    return d->stop_ ? 1 : 0;
  };
  s.format->interrupt_callback.opaque = this;
  // The explicit prefix keeps a colon in the path from being read as a protocol name.
  const std::string url = "file:" + path_;
  // On failure FFmpeg frees the context and nulls the pointer, so the session's destructor does
  // not free it twice.
  int rc = avformat_open_input(&s.format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return Fail(AvError(rc));
  if ((rc = avformat_find_stream_info(s.format, nullptr)) < 0) return Fail(AvError(rc));
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return Fail("no video stream");
  AVStream* st = s.format->streams[stream];
  s.codec = avcodec_alloc_context3(codec);
  if (!s.codec || avcodec_parameters_to_context(s.codec, st->codecpar) < 0)
    return Fail("bad codec parameters");
  s.codec->thread_count = 2;
  if ((rc = avcodec_open2(s.codec, codec, nullptr)) < 0) return Fail(AvError(rc));
  const int w = s.codec->width, h = s.codec->height;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return Fail("bad frame size");
  const double scale = std::min(1.0, static_cast<double>(kMaxSide) / std::max(w, h));
  // Keeps the aspect ratio and never enlarges: 2560x1440 gives scale 0.5 and 1280x720, while
  // 640x360 stays as it is. The floor of 2 matters for extreme shapes: 8192x4 would otherwise end
  // up with a height of 0.
  const int ow = std::max(2, static_cast<int>(w * scale)), oh = std::max(2, static_cast<int>(h * scale));
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  const double timeBase = av_q2d(st->time_base);
  const double frameStep = st->avg_frame_rate.num > 0 ? 1.0 / av_q2d(st->avg_frame_rate) : 1.0 / 25.0;

  int loop = 0;
  double loopOffset = 0; // playback seconds of every earlier pass
  double firstPts = -1, lastPts = -1;
  int framesThisPass = 0;

  auto emit = [&]() -> bool {
    const int64_t ts = s.frame->best_effort_timestamp;
    double pts = ts == AV_NOPTS_VALUE ? lastPts + frameStep : static_cast<double>(ts) * timeBase;
    // Each pass is counted from its own first frame: timestamps 1.50 and 1.54 become 0 and 0.04.
    if (firstPts < 0) firstPts = pts;
    pts -= firstPts;
    if (pts < lastPts) pts = lastPts + frameStep; // keep presentation order monotonic
    lastPts = pts;
    // Reuses the scaler while the input stays the same and rebuilds it if the frame size or pixel
    // format changes mid-stream; the output size stays fixed.
    s.sws = sws_getCachedContext(s.sws, s.frame->width, s.frame->height,
                                 static_cast<AVPixelFormat>(s.frame->format), ow, oh, AV_PIX_FMT_RGBA,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.sws) return false;
    // Blocks while the ring is full, which keeps decoding from running ahead of playback; null
    // means the player is being destroyed.
    Frame* slot = AcquireSlot();
    if (!slot) return false;
    slot->width = ow;
    slot->height = oh;
    slot->rgba.resize(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4u); // sized once per slot
    uint8_t* dst[4] = {slot->rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {ow * 4, 0, 0, 0};
    sws_scale(s.sws, s.frame->data, s.frame->linesize, 0, s.frame->height, dst, dstStride);
    slot->pts = loopOffset + pts;
    slot->loop = loop;
    CommitSlot();
    ++framesThisPass;
    return true;
  };
  // One packet may yield no frame or several, so this takes frames until the codec wants more
  // input. False means that decoding must end.
  auto receive = [&]() -> bool {
    while (true) {
      rc = avcodec_receive_frame(s.codec, s.frame);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return true; // a broken frame is skipped
      const bool ok = emit();
      av_frame_unref(s.frame);
      if (!ok) return false;
    }
  };

  while (true) {
    rc = av_read_frame(s.format, s.packet);
    if (rc >= 0) {
      bool ok = true;
      // Packets of other streams, and those the codec rejects, are passed over with ok still true.
      if (s.packet->stream_index == stream && avcodec_send_packet(s.codec, s.packet) >= 0) ok = receive();
      av_packet_unref(s.packet);
      if (!ok) return;
      continue;
    }
    if (rc == AVERROR_EXIT) return; // stopped
    // End of file (or an unreadable tail): drain what the decoder holds.
    avcodec_send_packet(s.codec, nullptr);
    if (!receive()) return;
    // Without this check a looping file that yields no frames would be rewound and read again
    // endlessly.
    if (framesThisPass == 0) return Fail("no decodable frame");
    bool again;
    {
      std::lock_guard lock(mutex_);
      // The choice and eof_ are settled under one lock, so SetLooping() cannot slip in between
      // them.
      again = looping_ && !stop_;
      if (!again) eof_ = true;
    }
    if (!again) return;
    if (av_seek_frame(s.format, stream, st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time,
                      AVSEEK_FLAG_BACKWARD) < 0)
      return Fail("cannot rewind");
    // The null packet put the codec into draining mode; it accepts no new packets until it is
    // flushed.
    avcodec_flush_buffers(s.codec);
    // Adds one frame step so that the last frame keeps its time on screen: with a last pts of 3.96
    // and a step of 0.04, the next pass starts at 4.00.
    loopOffset += lastPts + frameStep;
    firstPts = -1;
    lastPts = -1;
    framesThisPass = 0;
    ++loop;
  }
}
