#include "platform/web/WebVideo.h"

#include "platform/log.h"
#include "platform/render.h"

#include <emscripten.h>

// The page side. Each open video is a record in Module.catarenaVideos keyed by a
// handle: the element, its Blob URL, the serial of the newest frame shown and of the
// one last taken, and the loop count.
// New frames come from requestVideoFrameCallback where the browser has it, else from
// currentTime moving between polls.
// clang-format off
EM_JS(int, catarena_video_open, (const char* pathText, int looping), {
  const videos = Module.catarenaVideos || (Module.catarenaVideos = { next: 1, all: {} });
  const path = UTF8ToString(pathText);
  const handle = videos.next++;
  const r = { state: 0, serial: 0, taken: 0, media: 0, offset: 0, loops: 0, ended: false,
              heldSince: 0, heldPause: false, lastTime: -1, url: "" };
  videos.all[handle] = r;
  let bytes;
  try {
    bytes = FS.readFile(path);
  } catch (e) {
    console.warn("video: cannot read '" + path + "': " + e);
    r.state = 2;
    return handle;
  }
  r.url = URL.createObjectURL(new Blob([bytes], { type: "video/mp4" }));
  const v = document.createElement("video");
  r.video = v;
  // Muted and inline: a page may start such a video without a user gesture.
  v.muted = true;
  v.defaultMuted = true;
  v.playsInline = true;
  v.setAttribute("playsinline", "");
  v.setAttribute("muted", "");
  v.preload = "auto";
  v.loop = looping != 0;
  v.addEventListener("loadeddata", () => {
    if (r.state !== 0) return;
    r.state = 1;
    r.serial = 1; // the first frame, at 0
    r.media = 0;
  });
  v.addEventListener("error", () => {
    if (r.state === 0) {
      console.warn("video: '" + path + "' does not play here (media error " + (v.error ? v.error.code : "?") + ")");
      r.state = 2;
    }
  });
  v.addEventListener("ended", () => { r.ended = true; });
  const shown = (media) => {
    if (r.state !== 1) return;
    // A media time going back is the element wrapping round its loop.
    if (media + 1e-3 < r.media && r.serial > 1) {
      r.loops++;
      r.offset += isFinite(v.duration) ? v.duration : r.media;
    }
    r.media = media;
    r.serial++;
  };
  r.shown = shown;
  if (v.requestVideoFrameCallback) {
    const onFrame = (now, meta) => {
      if (!videos.all[handle]) return;
      shown(meta.mediaTime);
      v.requestVideoFrameCallback(onFrame);
    };
    v.requestVideoFrameCallback(onFrame);
    r.frameCallbacks = true;
  }
  v.src = r.url;
  return handle;
});

// Polls the element: the fallback frame clock, and the hold (pause while a frame waits
// untaken, play again once it is taken). Answers the state: 0 opening, 1 ready, 2 failed.
EM_JS(int, catarena_video_poll, (int handle), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  if (!r) return 2;
  if (r.state !== 1) return r.state;
  const v = r.video;
  if (!r.frameCallbacks && v.currentTime !== r.lastTime) {
    if (r.lastTime >= 0) r.shown(v.currentTime);
    r.lastTime = v.currentTime;
  }
  const now = performance.now();
  if (r.serial > r.taken) {
    if (!r.heldSince) r.heldSince = now;
    if (!r.heldPause && !v.paused && now - r.heldSince > 250) {
      r.heldPause = true;
      v.pause();
    }
  } else {
    r.heldSince = 0;
    if (!r.ended && (v.paused || r.heldPause)) {
      r.heldPause = false;
      const started = v.play();
      if (started && started.catch) started.catch((e) => console.warn("video: play refused: " + e));
    }
  }
  return r.state;
});

EM_JS(int, catarena_video_front, (int handle, double* pts, int* loop), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  if (!r || r.state !== 1 || r.serial <= r.taken) return 0;
  HEAPF64[pts >> 3] = r.offset + r.media;
  HEAP32[loop >> 2] = r.loops;
  return 1;
});

EM_JS(int, catarena_video_width, (int handle), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  return r && r.video ? r.video.videoWidth : 0;
});

EM_JS(int, catarena_video_height, (int handle), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  return r && r.video ? r.video.videoHeight : 0;
});

// The newest frame shown is taken: the element may play on.
EM_JS(void, catarena_video_take, (int handle), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  if (r && r.state === 1) r.taken = r.serial;
});

// Fills the bound WebGL texture from the element's current frame, on the GPU (no read
// back through the CPU); `resized`: allocate it at the video's size first. 1 when filled.
EM_JS(int, catarena_video_upload, (int handle, int resized, int srgb), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  if (!r || r.state !== 1 || !r.video || r.video.readyState < 2) return 0;
  const gl = GLctx;
  try {
    if (resized)
      gl.texImage2D(gl.TEXTURE_2D, 0, srgb ? gl.SRGB8_ALPHA8 : gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, r.video);
    else
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, r.video);
  } catch (e) {
    if (!r.uploadWarned) console.warn("video: the frame cannot go to the GPU: " + e);
    r.uploadWarned = true;
    return 0;
  }
  return 1;
});

EM_JS(void, catarena_video_set_looping, (int handle, int looping), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  if (r && r.video) r.video.loop = looping != 0;
});

EM_JS(int, catarena_video_finished, (int handle), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  return r && r.ended && r.serial <= r.taken ? 1 : 0;
});

EM_JS(void, catarena_video_close, (int handle), {
  const videos = Module.catarenaVideos;
  const r = videos && videos.all[handle];
  if (!r) return;
  delete videos.all[handle];
  if (r.video) {
    r.video.pause();
    r.video.removeAttribute("src");
    r.video.load(); // lets the element drop its decoder
  }
  if (r.url) URL.revokeObjectURL(r.url);
});
// clang-format on

namespace {

long long framesUploaded = 0;

class WebVideoFrames : public VideoFrames {
public:
  WebVideoFrames(const std::string& path, bool looping)
      : path_(path), handle_(catarena_video_open(path.c_str(), looping ? 1 : 0)), looping_(looping) {}
  ~WebVideoFrames() override { catarena_video_close(handle_); }

  State state() const override {
    const int s = catarena_video_poll(handle_);
    if (s == 2 && !failureLogged_) {
      failureLogged_ = true;
      spdlog::warn("video: '{}' failed to open in the page", LogSafe(path_));
    }
    return s == 1 ? State::Ready : s == 2 ? State::Failed : State::Opening;
  }

  void SetLooping(bool looping) override {
    if (looping == looping_) return;
    looping_ = looping;
    catarena_video_set_looping(handle_, looping ? 1 : 0);
  }

  // The page's events cannot arrive while this waits, so it only answers.
  State WaitReady(double) override { return state(); }

  bool Front(double& pts, int& loop) const override {
    catarena_video_poll(handle_);
    return catarena_video_front(handle_, &pts, &loop) != 0;
  }

  void PopInto(Texture& texture) override {
    const int w = catarena_video_width(handle_);
    const int h = catarena_video_height(handle_);
    catarena_video_take(handle_);
    if (w <= 0 || h <= 0) return;
    // The picture goes from the element to the GPU when the renderer next draws it.
    texture.width = w;
    texture.height = h;
    if (sourced_ != &texture) {
      sourced_ = &texture;
      const int handle = handle_;
      texture.gpuSource = [handle](bool resized, bool srgb) {
        if (!catarena_video_upload(handle, resized ? 1 : 0, srgb ? 1 : 0)) return false;
        ++framesUploaded;
        return true;
      };
    }
    texture.Touch();
  }

  bool Finished() const override { return catarena_video_finished(handle_) != 0; }
  bool audioLive() const override { return false; } // the picture follows the game clock

private:
  std::string path_;
  int handle_;
  bool looping_;
  const Texture* sourced_ = nullptr; // the texture whose GPU copy this element fills
  mutable bool failureLogged_ = false;
};

} // namespace

std::unique_ptr<VideoFrames> OpenWebVideo(const std::string& path, bool looping, AudioStream*) {
  return std::make_unique<WebVideoFrames>(path, looping);
}

long long WebVideoFramesUploaded() { return framesUploaded; }
