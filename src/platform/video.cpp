#include "platform/video.h"

#include "platform/audio.h"
#include "platform/audio_stream.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/video_frames.h"

#include <algorithm>

VideoPlayer::VideoPlayer() : texture_(std::make_shared<Texture>()) {}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Prepare() {
  if (decoder_) return; // already preparing or prepared
  prepared_ = false;
  failed_ = false;
  clock_ = 0;
  loopStart_ = 0;
  loops_ = 0;
  if (url.empty()) {
    failed_ = true;
    spdlog::warn("video: no file to prepare");
    return;
  }
  if (!folder.empty() && !Files::Inside(folder, url)) {
    failed_ = true;
    spdlog::warn("video: refused '{}': it leads out of '{}'", LogSafe(url), LogSafe(folder.string()));
    if (errorReceived) errorReceived(*this);
    return;
  }
  if (audioTrackEnabled) {
    audio_ = std::make_unique<AudioStream>();
    if (!engine().audio().AttachStream(*audio_)) audio_.reset(); // no device: the picture alone
  }
  const VideoOpener& open = engine().videoOpener();
  if (!open) {
    failed_ = true;
    audio_.reset();
    spdlog::warn("video: no video decoder on this platform; '{}' not played", url);
    return;
  }
  decoder_ = open(url, isLooping, audio_.get());
}

void VideoPlayer::Play() {
  if (decoder_ && decoder_->Finished()) Stop(); // played to the end: from the start again
  if (!decoder_) Prepare();
  wantPlay_ = true;
  if (prepared_) playing_ = true;
  ApplyAudio();
}

void VideoPlayer::Pause() {
  wantPlay_ = false;
  playing_ = false;
  ApplyAudio();
}

void VideoPlayer::Release() {
  decoder_.reset(); // joins the worker before its stream goes
  audio_.reset();
}

void VideoPlayer::Stop() {
  Release();
  prepared_ = false;
  playing_ = false;
  wantPlay_ = false;
  clock_ = 0;
  loopStart_ = 0;
  loops_ = 0;
}

bool VideoPlayer::WaitPrepared(double seconds) {
  if (!decoder_) return prepared_;
  decoder_->WaitReady(seconds);
  Poll();
  return prepared_;
}

void VideoPlayer::OnUpdate() {
  if (!decoder_) return;
  Poll();
  ApplyAudio(); // the mute switch may have changed
  if (!playing_) return;
  // The picture follows the sound when there is sound, so the two stay together.
  if (audioClock())
    clock_ = std::max(clock_, audio_->heardSeconds());
  else
    clock_ += engine().time().deltaTime();
  Present(clock_);
  if (decoder_ && decoder_->Finished()) {
    playing_ = false;
    wantPlay_ = false;
    ApplyAudio();
    if (loopPointReached) loopPointReached(*this);
  }
}

void VideoPlayer::OnDisable() {
  // An inactive player holds still; its worker waits on a full ring.
  playing_ = false;
  ApplyAudio();
}

void VideoPlayer::OnDestroy() { Release(); }

void VideoPlayer::OnAppPause(bool paused) {
  // No frames run in the background: the sound waits too, or the two drift apart.
  appPaused_ = paused;
  ApplyAudio();
}

bool VideoPlayer::audioClock() const {
  return audio_ && audio_->attached() && decoder_ && decoder_->audioLive();
}

bool VideoPlayer::audioPlaying() const { return audioClock() && audio_->playing(); }

void VideoPlayer::ApplyAudio() {
  if (!audio_) return;
  const bool muted = mute || (muteFlag && *muteFlag);
  audio_->SetVolume(muted ? 0 : 128);
  audio_->SetPlaying(playing_ && !appPaused_ && audioClock());
}

void VideoPlayer::Poll() {
  if (!decoder_) return;
  decoder_->SetLooping(isLooping);
  const auto state = decoder_->state();
  if (state == VideoFrames::State::Failed && !prepared_) {
    Release();
    failed_ = true;
    playing_ = false;
    wantPlay_ = false;
    if (errorReceived) errorReceived(*this);
    return;
  }
  if (!prepared_ && state == VideoFrames::State::Ready) {
    prepared_ = true;
    Present(0); // the first frame shows at once
    if (playOnAwake) wantPlay_ = true;
    if (wantPlay_) playing_ = true;
    ApplyAudio();
  }
}

void VideoPlayer::Present(double upTo) {
  double pts = 0;
  int loop = 0;
  // Every due frame is taken in order (the ring holds only a few), the last one stays.
  while (decoder_ && decoder_->Front(pts, loop) && pts <= upTo + 1e-6) {
    decoder_->PopInto(*texture_);
    if (loop != loops_) {
      loops_ = loop;
      loopStart_ = pts;
      if (loopPointReached) loopPointReached(*this); // may stop us
    }
  }
}
