#include "platform/desktop/video_decoder.h"

#include "platform/audio.h"
#include "platform/audio_stream.h"
#include "platform/log.h"
#include "platform/render.h"

#include "platform/desktop/ffmpeg_library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
// FFmpeg's functions; only called once Run() has loaded them.
const ffmpeg::Library& Ff() { return *ffmpeg::Load(); }

constexpr int kMaxSide = 1280;     // larger videos are scaled down; the panel is small
constexpr int kMaxAudioErrors = 5; // undecodable audio packets in a row before the track is dropped

// FFmpeg's own messages go to the developer log at debug level, not to stderr.
void RouteFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    Ff().av_log_set_callback([](void*, int level, const char* format, va_list args) {
      if (level > AV_LOG_WARNING || !spdlog::should_log(spdlog::level::debug)) return;
      char line[512];
      std::vsnprintf(line, sizeof line, format, args);
      std::string text(line);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      spdlog::debug("ffmpeg: {}", LogSafe(text)); // may quote the file's own bytes
    });
  });
}

// Where the scaler may write for an RGBA picture `width` x `height`. Its SIMD paths
// store whole blocks of pixels, so a row can be written well past `width` and the
// last row past the picture: rows are padded to a multiple of kRowAlignPixels, the
// start is aligned, and a spare row plus FFmpeg's padding follows the last one.
struct ScaledFrameLayout {
  static constexpr int kRowAlignPixels = 64;
  static constexpr size_t kAlign = 64;
  int stride = 0;   // bytes from one row to the next
  size_t bytes = 0; // the whole buffer, alignment slack included
  ScaledFrameLayout(int width, int height)
      : stride(FFALIGN(width, kRowAlignPixels) * 4),
        bytes(static_cast<size_t>(stride) * static_cast<size_t>(height + 1) + AV_INPUT_BUFFER_PADDING_SIZE +
              kAlign) {}
  // The aligned start of the picture in `buffer`.
  static size_t OffsetIn(const std::vector<uint8_t>& buffer) {
    const auto address = reinterpret_cast<uintptr_t>(buffer.data());
    return static_cast<size_t>((kAlign - address % kAlign) % kAlign);
  }
};

std::string PixelFormatName(AVPixelFormat format) {
  const char* name = Ff().av_get_pix_fmt_name(format);
  return name ? name : "unknown";
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  Ff().av_strerror(code, text, sizeof text);
  return text;
}
} // namespace

// One decode of the file on the worker: what FFmpeg owns (freed on every path out of
// Run()), the size frames are scaled to, and where the passes and the sound stand.
struct DecodeSession {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // The first audio track, when there is a stream to play it into.
  int audioIndex = -1;
  AVCodecContext* audio = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* audioFrame = nullptr;
  std::vector<int16_t> pcm; // resampled output, grown to the largest frame once

  // The picture: its stream, the scaled size and the pts clock.
  int stream = -1;
  AVStream* st = nullptr;
  int ow = 0, oh = 0;
  ScaledFrameLayout layout{0, 0};
  double timeBase = 0;
  double frameStep = 0;
  // The sound's clock.
  double audioBase = 0;
  double audioStart = 0;
  int audioErrors = 0;
  int64_t audioNext = 0; // timeline frame after the last samples handed over
  bool audioStarted = false;
  // The pass through the file.
  int loop = 0;
  double loopOffset = 0; // playback seconds of every earlier pass
  double firstPts = -1, lastPts = -1;
  int framesThisPass = 0;

  ~DecodeSession() {
    Ff().swr_free(&swr);
    Ff().av_frame_free(&audioFrame);
    Ff().avcodec_free_context(&audio);
    Ff().sws_freeContext(sws);
    Ff().av_frame_free(&frame);
    Ff().av_packet_free(&packet);
    Ff().avcodec_free_context(&codec);
    Ff().avformat_close_input(&format);
  }
};

VideoDecoder::VideoDecoder(std::string path, bool looping, AudioStream* audio)
    : path_(std::move(path)), looping_(looping), audio_(audio) {
  worker_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
  {
    std::lock_guard lock(mutex_);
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
  looping_ = looping;
}

VideoDecoder::State VideoDecoder::WaitReady(double seconds) {
  std::unique_lock lock(mutex_);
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
    if (texture.width != f.width || texture.height != f.height) texture.Resize(f.width, f.height);
    const size_t row = static_cast<size_t>(f.width) * 4u;
    for (int y = 0; y < f.height; ++y)
      std::memcpy(texture.rgba.data() + row * static_cast<size_t>(y),
                  f.rgba.data() + f.offset + static_cast<size_t>(f.stride) * static_cast<size_t>(y), row);
    texture.Touch();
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
  return eof_ && count_ == 0;
}

VideoDecoder::Frame* VideoDecoder::AcquireSlot() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stop_ || count_ < kSlots; });
  if (stop_) return nullptr;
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
  spdlog::warn("video: cannot play '{}': {}", LogSafe(path_), LogSafe(why));
  {
    std::lock_guard lock(mutex_);
    // Frames handed out before a failure mid-file still play, then the video ends.
    if (state_ == State::Ready) eof_ = true;
    state_ = State::Failed;
  }
  changed_.notify_all();
}

bool VideoDecoder::FailAndStop(const std::string& why) {
  Fail(why);
  return false;
}

void VideoDecoder::DropAudio(const std::string& why) {
  if (!audioLive_.exchange(false)) return;
  spdlog::warn("video: audio of '{}' cannot play ({}); playing silent", LogSafe(path_), LogSafe(why));
}

bool VideoDecoder::PushAudio(int64_t at, const int16_t* stereo, int frames) {
  while (frames > 0) {
    const int used = audio_->Write(at, stereo, frames);
    at += used;
    stereo += static_cast<ptrdiff_t>(used) * AudioClip::kChannels;
    frames -= used;
    if (frames == 0) break;
    // Full: the mixer frees room as it plays (nothing at all while paused). A
    // closed output never will, and the picture must not wait on it.
    if (!audio_->attached()) {
      DropAudio("audio output closed");
      return true;
    }
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; })) return false;
  }
  return true;
}

namespace {
// Opens the file's first audio track for decoding into S16 stereo at the output rate.
// Returns an empty string, or why it cannot.
std::string OpenAudio(DecodeSession& s) {
  for (unsigned i = 0; i < s.format->nb_streams; ++i)
    if (s.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      s.audioIndex = static_cast<int>(i);
      break;
    }
  if (s.audioIndex < 0) return {};
  const AVCodecParameters* par = s.format->streams[s.audioIndex]->codecpar;
  const AVCodec* codec = Ff().avcodec_find_decoder(par->codec_id);
  if (!codec) return "no decoder";
  s.audio = Ff().avcodec_alloc_context3(codec);
  if (!s.audio || Ff().avcodec_parameters_to_context(s.audio, par) < 0) return "bad codec parameters";
  s.audio->pkt_timebase = s.format->streams[s.audioIndex]->time_base;
  int rc = Ff().avcodec_open2(s.audio, codec, nullptr);
  if (rc < 0) return AvError(rc);
  if (s.audio->sample_rate <= 0 || s.audio->sample_rate > 384000) return "bad sample rate";
  AVChannelLayout in{};
  if (s.audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || s.audio->ch_layout.nb_channels <= 0) {
    if (s.audio->ch_layout.nb_channels <= 0) return "no channels";
    Ff().av_channel_layout_default(&in, s.audio->ch_layout.nb_channels);
  } else if (Ff().av_channel_layout_copy(&in, &s.audio->ch_layout) < 0) {
    return "bad channel layout";
  }
  AVChannelLayout out{};
  Ff().av_channel_layout_default(&out, AudioClip::kChannels);
  rc = Ff().swr_alloc_set_opts2(&s.swr, &out, AV_SAMPLE_FMT_S16, AudioClip::kSampleRate, &in,
                                s.audio->sample_fmt, s.audio->sample_rate, 0, nullptr);
  Ff().av_channel_layout_uninit(&in);
  Ff().av_channel_layout_uninit(&out);
  if (rc < 0 || !s.swr) return "no resampler";
  if ((rc = Ff().swr_init(s.swr)) < 0) return AvError(rc);
  s.audioFrame = Ff().av_frame_alloc();
  if (!s.audioFrame) return "out of memory";
  return {};
}
} // namespace

// The worker: open the picture (and the sound), then pass after pass through the file
// until it ends without looping, fails or the decoder stops.
void VideoDecoder::Run() {
  // FFmpeg is mapped on the worker the first time a video opens.
  std::string why;
  if (!ffmpeg::Load(&why)) {
    Fail(why);
    return;
  }
  RouteFfmpegLog();
  DecodeSession s;
  if (!OpenPicture(s)) return;
  OpenSound(s);
  while (true) {
    if (!DecodePackets(s)) return;
    if (!DrainDecoders(s)) return;
    if (!StartNextPass(s)) return;
  }
}

// Opens the file and its video decoder and works out the scaled size; false once failed.
bool VideoDecoder::OpenPicture(DecodeSession& s) {
  AVDictionary* options = nullptr;
  // Plain local MP4 only: no playlists, no other protocols reached from inside a file.
  Ff().av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
  Ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
  s.format = Ff().avformat_alloc_context();
  s.format->interrupt_callback.callback = [](void* self) -> int {
    auto* d = static_cast<VideoDecoder*>(self);
    std::lock_guard lock(d->mutex_);
    return d->stop_ ? 1 : 0;
  };
  s.format->interrupt_callback.opaque = this;
  const std::string url = "file:" + path_;
  int rc = Ff().avformat_open_input(&s.format, url.c_str(), nullptr, &options);
  Ff().av_dict_free(&options);
  if (rc < 0) return FailAndStop(AvError(rc));
  if ((rc = Ff().avformat_find_stream_info(s.format, nullptr)) < 0) return FailAndStop(AvError(rc));
  const AVCodec* codec = nullptr;
  s.stream = Ff().av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (s.stream < 0 || !codec) return FailAndStop("no video stream");
  s.st = s.format->streams[s.stream];
  s.codec = Ff().avcodec_alloc_context3(codec);
  if (!s.codec || Ff().avcodec_parameters_to_context(s.codec, s.st->codecpar) < 0)
    return FailAndStop("bad codec parameters");
  s.codec->thread_count = 2;
  if ((rc = Ff().avcodec_open2(s.codec, codec, nullptr)) < 0) return FailAndStop(AvError(rc));
  const int w = s.codec->width, h = s.codec->height;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return FailAndStop("bad frame size");
  const double scale = std::min(1.0, static_cast<double>(kMaxSide) / std::max(w, h));
  s.ow = std::max(2, static_cast<int>(w * scale));
  s.oh = std::max(2, static_cast<int>(h * scale));
  s.layout = ScaledFrameLayout(s.ow, s.oh);
  s.packet = Ff().av_packet_alloc();
  s.frame = Ff().av_frame_alloc();
  s.timeBase = av_q2d(s.st->time_base);
  s.frameStep = s.st->avg_frame_rate.num > 0 ? 1.0 / av_q2d(s.st->avg_frame_rate) : 1.0 / 25.0;
  return true;
}

// Opens the sound when there is a stream to play it into; a track that cannot be
// decoded is logged and the picture plays silent.
void VideoDecoder::OpenSound(DecodeSession& s) {
  if (audio_) {
    const std::string why = OpenAudio(s);
    if (!why.empty()) {
      spdlog::warn("video: audio of '{}' cannot play ({}); playing silent", LogSafe(path_), LogSafe(why));
      s.audioIndex = -1;
      // It may be allocated but never opened: flushing it at a loop would crash.
      Ff().avcodec_free_context(&s.audio);
    } else if (s.audioIndex >= 0) {
      audioLive_ = true;
    }
  }
  const AVStream* ast = s.audioIndex >= 0 ? s.format->streams[s.audioIndex] : nullptr;
  s.audioBase = ast ? av_q2d(ast->time_base) : 0;
  s.audioStart =
      ast && ast->start_time != AV_NOPTS_VALUE ? static_cast<double>(ast->start_time) * s.audioBase : 0;
}

// Scales the decoded frame into a free slot and hands it over; false when failed or stopping.
bool VideoDecoder::EmitFrame(DecodeSession& s) {
  const int64_t ts = s.frame->best_effort_timestamp;
  double pts = ts == AV_NOPTS_VALUE ? s.lastPts + s.frameStep : static_cast<double>(ts) * s.timeBase;
  if (s.firstPts < 0) s.firstPts = pts;
  pts -= s.firstPts;
  if (pts < s.lastPts) pts = s.lastPts + s.frameStep; // keep presentation order monotonic
  s.lastPts = pts;
  const auto format = static_cast<AVPixelFormat>(s.frame->format);
  if (s.frame->width <= 0 || s.frame->height <= 0 || s.frame->width > 8192 || s.frame->height > 8192 ||
      !Ff().sws_isSupportedInput(format)) {
    Fail("cannot scale a " + std::to_string(s.frame->width) + "x" + std::to_string(s.frame->height) + " " +
         PixelFormatName(format) + " frame");
    return false;
  }
  s.sws = Ff().sws_getCachedContext(s.sws, s.frame->width, s.frame->height, format, s.ow, s.oh,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.sws) {
    Fail("cannot scale " + std::to_string(s.frame->width) + "x" + std::to_string(s.frame->height) + " to " +
         std::to_string(s.ow) + "x" + std::to_string(s.oh));
    return false;
  }
  Frame* slot = AcquireSlot();
  if (!slot) return false;
  slot->width = s.ow;
  slot->height = s.oh;
  slot->stride = s.layout.stride;
  if (slot->rgba.size() != s.layout.bytes) slot->rgba.resize(s.layout.bytes); // sized once per slot
  slot->offset = ScaledFrameLayout::OffsetIn(slot->rgba);
  uint8_t* dst[4] = {slot->rgba.data() + slot->offset, nullptr, nullptr, nullptr};
  int dstStride[4] = {s.layout.stride, 0, 0, 0};
  Ff().sws_scale(s.sws, s.frame->data, s.frame->linesize, 0, s.frame->height, dst, dstStride);
  slot->pts = s.loopOffset + pts;
  slot->loop = s.loop;
  CommitSlot();
  ++s.framesThisPass;
  return true;
}

// Every frame the video decoder has ready; false when failed or stopping.
bool VideoDecoder::ReceivePictures(DecodeSession& s) {
  while (true) {
    const int rc = Ff().avcodec_receive_frame(s.codec, s.frame);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return true; // a broken frame is skipped
    const bool ok = EmitFrame(s);
    Ff().av_frame_unref(s.frame);
    if (!ok) return false;
  }
}

// Resamples `in` (null: flush what the resampler holds) and hands it to the stream.
bool VideoDecoder::ResampleSound(DecodeSession& s, const AVFrame* in) {
  const int inSamples = in ? in->nb_samples : 0;
  // The resampler's delay comes out first: it belongs before this frame's time.
  const int64_t delay = Ff().swr_get_delay(s.swr, AudioClip::kSampleRate);
  int64_t at = s.audioNext;
  if (in && in->best_effort_timestamp != AV_NOPTS_VALUE) {
    const double seconds =
        s.loopOffset + static_cast<double>(in->best_effort_timestamp) * s.audioBase - s.audioStart;
    const int64_t stamped = std::isfinite(seconds) && std::abs(seconds) < 1e6
                                ? std::llround(seconds * AudioClip::kSampleRate) - delay
                                : s.audioNext;
    // A jump of more than a second within a pass is a broken stamp, not a pause:
    // the samples simply follow on.
    at = s.audioStarted && std::llabs(stamped - s.audioNext) > AudioClip::kSampleRate ? s.audioNext : stamped;
  }
  s.audioStarted = true;
  const int room = Ff().swr_get_out_samples(s.swr, inSamples);
  if (room <= 0) return true;
  const auto need = static_cast<size_t>(room) * AudioClip::kChannels;
  if (s.pcm.size() < need) s.pcm.resize(need);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.pcm.data())};
  const int got = Ff().swr_convert(s.swr, out, room,
                                   in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, inSamples);
  if (got < 0) {
    DropAudio(AvError(got));
    return true;
  }
  s.audioNext = at + got;
  return PushAudio(at, s.pcm.data(), got);
}

// Every frame the audio decoder has ready, into the stream; false when stopping.
bool VideoDecoder::ReceiveSound(DecodeSession& s) {
  while (audioLive_) {
    const int rc = Ff().avcodec_receive_frame(s.audio, s.audioFrame);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {
      if (++s.audioErrors >= kMaxAudioErrors) DropAudio(AvError(rc));
      return true;
    }
    s.audioErrors = 0;
    const bool ok = ResampleSound(s, s.audioFrame);
    Ff().av_frame_unref(s.audioFrame);
    if (!ok) return false;
  }
  return true;
}

// One audio packet (null: the end of the track) through the decoder; false when stopping.
bool VideoDecoder::SendSound(DecodeSession& s, const AVPacket* packet) {
  if (!audioLive_) return true;
  const int rc = Ff().avcodec_send_packet(s.audio, packet);
  if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
    if (++s.audioErrors >= kMaxAudioErrors) DropAudio(AvError(rc));
    return true;
  }
  if (!ReceiveSound(s)) return false;
  if (!packet && audioLive_) return ResampleSound(s, nullptr); // the resampler's tail
  return true;
}

// Reads and decodes packets up to the end of the file (true), or until failed or stopped.
bool VideoDecoder::DecodePackets(DecodeSession& s) {
  while (true) {
    const int rc = Ff().av_read_frame(s.format, s.packet);
    if (rc >= 0) {
      bool ok = true;
      if (s.packet->stream_index == s.stream && Ff().avcodec_send_packet(s.codec, s.packet) >= 0)
        ok = ReceivePictures(s);
      else if (s.packet->stream_index == s.audioIndex)
        ok = SendSound(s, s.packet);
      Ff().av_packet_unref(s.packet);
      if (!ok) return false;
      continue;
    }
    if (rc == AVERROR_EXIT) return false; // stopped
    return true;
  }
}

// End of file (or an unreadable tail): drain what the decoders hold.
bool VideoDecoder::DrainDecoders(DecodeSession& s) {
  Ff().avcodec_send_packet(s.codec, nullptr);
  if (!ReceivePictures(s)) return false;
  if (!SendSound(s, nullptr)) return false;
  if (s.framesThisPass == 0) return FailAndStop("no decodable frame");
  return true;
}

// Rewinds for another pass when looping; false when the video ends here.
bool VideoDecoder::StartNextPass(DecodeSession& s) {
  bool again;
  {
    std::lock_guard lock(mutex_);
    again = looping_ && !stop_;
    if (!again) eof_ = true;
  }
  if (!again) return false;
  if (Ff().av_seek_frame(s.format, s.stream, s.st->start_time == AV_NOPTS_VALUE ? 0 : s.st->start_time,
                         AVSEEK_FLAG_BACKWARD) < 0)
    return FailAndStop("cannot rewind");
  Ff().avcodec_flush_buffers(s.codec);
  if (s.audio) Ff().avcodec_flush_buffers(s.audio);
  s.audioStarted = false; // the next pass's first stamp places its sound
  s.loopOffset += s.lastPts + s.frameStep;
  s.firstPts = -1;
  s.lastPts = -1;
  s.framesThisPass = 0;
  ++s.loop;
  return true;
}
