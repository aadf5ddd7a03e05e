/*
 * Plays a video file through the engine's VideoFrames interface by passing each call to a
 * VideoDecoder it owns. The decoder's worker thread starts during construction, so
 * OpenDesktopVideo() returns before the file is opened; a file that cannot play still yields an
 * object, and the failure shows in state() or WaitReady().
 */
#include "platform/desktop/desktop_video.h"

#include "platform/desktop/video_decoder.h"

namespace {

class DecoderFrames final : public VideoFrames {
public:
  DecoderFrames(const std::string& path, bool looping, AudioStream* audio) : decoder_(path, looping, audio) {}

  State state() const override { return Convert(decoder_.state()); }
  void SetLooping(bool looping) override { decoder_.SetLooping(looping); }
  State WaitReady(double seconds) override { return Convert(decoder_.WaitReady(seconds)); }
  bool Front(double& pts, int& loop) const override { return decoder_.Front(pts, loop); }
  void PopInto(Texture& texture) override { decoder_.PopInto(texture); }
  bool Finished() const override { return decoder_.Finished(); }
  bool audioLive() const override { return decoder_.audioLive(); }

private:
  VideoDecoder decoder_;

  static State Convert(VideoDecoder::State s) {
    switch (s) {
    case VideoDecoder::State::Opening:
      return State::Opening;
    case VideoDecoder::State::Ready:
      return State::Ready;
    case VideoDecoder::State::Failed:
      break;
    }
    // Failed breaks out to here, and a value outside the enum would end up as Failed too.
    return State::Failed;
  }
};

} // namespace

std::unique_ptr<VideoFrames> OpenDesktopVideo(const std::string& path, bool looping, AudioStream* audio) {
  return std::make_unique<DecoderFrames>(path, looping, audio);
}
