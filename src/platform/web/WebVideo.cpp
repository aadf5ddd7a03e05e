#include "platform/web/WebVideo.h"

#include "platform/log.h"
#include "platform/render.h"

#include <emscripten.h>

// The page side. Each open video is a record in Module.catarenaVideos keyed by a
// handle: the element, its Blob URL, a 2D canvas to read pixels back through, the
// serial of the newest frame shown and of the one last taken, and the loop count.
// New frames come from requestVideoFrameCallback where the browser has it, else from
// currentTime moving between polls.
// clang-format off
EM_JS(int, catarena_video_open, (const char* pathText, int looping), {
  const videos = Module.catarenaVideos || (Module.catarenaVideos = { next: 1, all: {} });
  const path = UTF8ToString(pathText);
  const handle = videos.next++;
  const r = { state: 0, serial: 0, taken: 0, media: 0, offset: 0, loops: 0, ended: false,
              heldSince: 0, heldPause: false, lastTime: -1, canvas: null, ctx: null, url: "" };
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

// Draws the element's current frame and reads its RGBA rows (top first) into `into`.
EM_JS(int, catarena_video_copy, (int handle, unsigned char* into, int width, int height), {
  const r = Module.catarenaVideos && Module.catarenaVideos.all[handle];
  if (!r || r.state !== 1) return 0;
  r.taken = r.serial; // taken even when it cannot be read, so the player moves on
  if (width <= 0 || height <= 0) return 0;
  if (!r.canvas || r.canvas.width !== width || r.canvas.height !== height) {
    r.canvas = document.createElement("canvas");
    r.canvas.width = width;
    r.canvas.height = height;
    r.ctx = r.canvas.getContext("2d", { willReadFrequently: true, alpha: false });
  }
  try {
    r.ctx.drawImage(r.video, 0, 0, width, height);
    HEAPU8.set(r.ctx.getImageData(0, 0, width, height).data, into);
  } catch (e) {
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

long long framesCopied = 0;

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
    const bool sized = w > 0 && h > 0;
    if (sized && (texture.width != w || texture.height != h)) texture.Resize(w, h);
    if (catarena_video_copy(handle_, sized ? texture.rgba.data() : nullptr, sized ? w : 0, sized ? h : 0)) {
      texture.Touch();
      ++framesCopied;
    }
    catarena_video_poll(handle_); // taken: the element may play on
  }

  bool Finished() const override { return catarena_video_finished(handle_) != 0; }
  bool audioLive() const override { return false; } // the picture follows the game clock

private:
  std::string path_;
  int handle_;
  bool looping_;
  mutable bool failureLogged_ = false;
};

} // namespace

std::unique_ptr<VideoFrames> OpenWebVideo(const std::string& path, bool looping, AudioStream*) {
  return std::make_unique<WebVideoFrames>(path, looping);
}

long long WebVideoFramesCopied() { return framesCopied; }
