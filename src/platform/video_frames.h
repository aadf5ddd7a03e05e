#pragma once
// What VideoPlayer (video.h) needs from a platform's video decoder: frames of a local
// file, decoded ahead on a worker, handed over in order. The desktop decodes with
// FFmpeg (desktop/desktop_video.h); the browser uses its own video element. The engine
// takes the opener from the platform (platform.h); without one no video prepares.
#include <functional>
#include <memory>
#include <string>

class AudioStream;
class Texture;

class VideoFrames {
public:
  enum class State { Opening, Ready, Failed };
  virtual ~VideoFrames() = default; // stops the worker and waits for it

  virtual State state() const = 0;
  virtual void SetLooping(bool looping) = 0;
  // Blocks up to `seconds` of wall time until the state leaves Opening.
  virtual State WaitReady(double seconds) = 0;
  // The oldest decoded frame, if any (pts in seconds of playback counted over every
  // loop; loop = how many times the file wrapped before it).
  virtual bool Front(double& pts, int& loop) const = 0;
  // Copies the oldest frame into `texture` and frees its slot.
  virtual void PopInto(Texture& texture) = 0;
  // The file ended without looping and every frame was taken.
  virtual bool Finished() const = 0;
  // The audio track is being decoded into the stream (not absent, not given up).
  virtual bool audioLive() const = 0;
};

// Opens `path` for playback; `audio` (may be null: picture only) outlives the result.
using VideoOpener =
    std::function<std::unique_ptr<VideoFrames>(const std::string& path, bool looping, AudioStream* audio)>;
