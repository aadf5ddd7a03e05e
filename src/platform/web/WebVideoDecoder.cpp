// The promo video in a page: no FFmpeg in wasm. Until the <video> element backend
// lands, every video reports Failed, which the promo panel already handles by
// staying hidden.
#include "platform/video_decoder.h"

VideoDecoder::VideoDecoder(std::string path, bool looping, AudioStream* audio)
    : path_(std::move(path)), looping_(looping), audio_(audio) {
  state_ = State::Failed;
}
VideoDecoder::~VideoDecoder() = default;
VideoDecoder::State VideoDecoder::state() const { return state_; }
void VideoDecoder::SetLooping(bool looping) { looping_ = looping; }
bool VideoDecoder::Front(double&, int&) const { return false; }
void VideoDecoder::PopInto(Texture&) {}
bool VideoDecoder::Finished() const { return true; }
VideoDecoder::State VideoDecoder::WaitReady(double) { return state_; }
void VideoDecoder::Drop() {}
