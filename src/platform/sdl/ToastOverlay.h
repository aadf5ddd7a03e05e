#pragma once
// Short messages over the game, bottom centre, like a phone's toasts: each shows
// for kShowSeconds, then fades over kFadeSeconds. Up to kMaxVisible stack (the
// newest at the bottom); more wait their turn. A toast never covers a button: it
// rises above any button in its way.
//
// The window owns the overlay (GameWindow::toasts()); the platform's device shows the
// game's toasts on it (DesktopDevice, WebDevice).
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sdl {

class ToastOverlay {
public:
  static constexpr double kShowSeconds = 2.0;
  static constexpr double kFadeSeconds = 0.4;
  static constexpr int kMaxVisible = 3;

  // A screen rectangle in pixels (origin bottom left).
  struct Box {
    float minX, minY, maxX, maxY;
  };

  struct Toast {
    std::string text;
    double shownAt = -1; // < 0: waiting
  };

  // Queues a message; it shows from the next update. Safe from any thread.
  void Push(std::string message);
  // Takes the messages pushed since and retires finished toasts; `now` is in seconds
  // of real time.
  void Update(double now);
  // Opacity of a shown toast at `now` (1 while showing, then fading to 0).
  static float AlphaAt(const Toast& toast, double now);
  // The lowest bottom edge, at or above `bottom`, for a toast of `size` centred on
  // `centerX` that meets none of `buttons` (kept `gap` pixels from them).
  static float ClearOf(float bottom, float centerX, float width, float height,
                       const std::vector<Box>& buttons, float gap);

  const std::deque<Toast>& toasts() const { return toasts_; }
  bool empty() const { return toasts_.empty(); }

private:
  std::deque<Toast> toasts_;
  std::mutex inboxMutex_;
  std::vector<std::string> inbox_, drained_;
};

} // namespace sdl
