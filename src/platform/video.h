#pragma once
// A video player component: decodes a local file on a worker thread into a CPU-side
// texture (render.h) that a RawImage shows. Prepare() opens the file and decodes the
// first frame; Play() then presents frames, looping when asked. The first audio
// track (when enabled and an audio device is open) plays through the mixer and is
// then the clock the picture follows; otherwise frames go by the scaled game clock.
// Failures (missing, corrupt or non-video files) are logged and leave the player
// unprepared; an audio track that cannot be decoded is logged and the video plays
// silent. Nothing throws.
#include "platform/scene.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class AudioStream;
class Texture;
class VideoFrames;

class VideoPlayer : public Behaviour {
public:
  VideoPlayer();
  ~VideoPlayer() override;

  // Full path of a local file.
  std::string url;
  // When set, `url` must lie inside this folder with every link followed: a linked
  // file or folder leading out of it fails preparation. Taken at Prepare.
  std::filesystem::path folder;
  bool playOnAwake = true; // start playing by itself once prepared
  bool isLooping = false;
  bool audioTrackEnabled = true; // first audio track; taken at Prepare
  // Silences the sound, never the clock; followed every frame. `muteFlag`, when
  // set, points at a switch that lives longer than the player (the game's sound mute).
  bool mute = false;
  const bool* muteFlag = nullptr;
  // Called on the main thread each time playback passes the end of the file.
  std::function<void(VideoPlayer&)> loopPointReached;
  // Called on the main thread when preparation fails.
  std::function<void(VideoPlayer&)> errorReceived;

  void Prepare();
  bool isPrepared() const { return prepared_; }
  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const { return playing_; }
  // The sound is playing through the mixer and drives the clock.
  bool audioPlaying() const;
  // Presentation time in seconds since the start of the current loop.
  double time() const { return clock_ - loopStart_; }
  int loopCount() const { return loops_; }
  bool failed() const { return failed_; }

  // The output: the first frame once prepared, then the current frame.
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  // Blocks until the worker has prepared or failed, at most `seconds` of wall time;
  // presents the first frame. For tools and tests.
  bool WaitPrepared(double seconds);

  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;

private:
  std::shared_ptr<Texture> texture_;
  std::unique_ptr<AudioStream> audio_;   // declared before the decoder: its worker writes here
  std::unique_ptr<VideoFrames> decoder_; // the platform's decoder
  bool prepared_ = false;
  bool playing_ = false;
  bool failed_ = false;
  bool wantPlay_ = false;
  double clock_ = 0;     // seconds of playback since Play, over every loop
  double loopStart_ = 0; // clock_ at the start of the current loop
  int loops_ = 0;
  bool appPaused_ = false;

  void Poll();
  void ApplyAudio(); // pause/mute state into the stream
  bool audioClock() const;
  void Release(); // takes what the worker has ready
  void Present(double upTo);
};
