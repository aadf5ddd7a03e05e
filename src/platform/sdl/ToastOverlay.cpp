/*
 * Queues messages, times their showing and fading, and finds them a place clear of the buttons.
 * Push touches only the locked inbox; Update moves its contents into toasts_, which has no lock
 * and so belongs to the updating thread.
 */
#include "platform/sdl/ToastOverlay.h"

namespace sdl {

void ToastOverlay::Push(std::string message) {
  std::lock_guard lock(inboxMutex_);
  inbox_.push_back(std::move(message));
}

void ToastOverlay::Update(double now) {
  {
    std::lock_guard lock(inboxMutex_);
    // drained_ is empty here, so the swap empties the inbox and holds the lock only briefly.
    drained_.swap(inbox_);
  }
  for (auto& m : drained_) toasts_.push_back({std::move(m), -1});
  drained_.clear();
  // Toasts start in queue order, so the front one finishes first.
  while (!toasts_.empty() && toasts_.front().shownAt >= 0 &&
         now - toasts_.front().shownAt >= kShowSeconds + kFadeSeconds)
    toasts_.pop_front();
  int shown = 0;
  for (auto& t : toasts_) {
    if (shown >= kMaxVisible) break;
    if (t.shownAt < 0) t.shownAt = now;
    ++shown;
  }
}

float ToastOverlay::AlphaAt(const Toast& toast, double now) {
  if (toast.shownAt < 0) return 0.0f;
  const double age = now - toast.shownAt;
  if (age < 0) return 0.0f;
  if (age <= kShowSeconds) return 1.0f;
  // At age 2.2 this is 1 - 0.2 / 0.4 = 0.5.
  const double fade = 1.0 - (age - kShowSeconds) / kFadeSeconds;
  return fade > 0 ? static_cast<float>(fade) : 0.0f;
}

float ToastOverlay::ClearOf(float bottom, float centerX, float width, float height,
                            const std::vector<Box>& buttons, float gap) {
  const float left = centerX - width * 0.5f, right = centerX + width * 0.5f;
  // Each move goes up past one button, so this ends within as many rounds as there are buttons.
  for (size_t round = 0; round <= buttons.size(); ++round) {
    bool moved = false;
    for (const Box& b : buttons) {
      const bool meets = left < b.maxX + gap && b.minX - gap < right && bottom < b.maxY + gap &&
                         b.minY - gap < bottom + height;
      if (!meets) continue;
      // Rising can meet a button already passed over in this round, hence another round after any
      // move.
      bottom = b.maxY + gap;
      moved = true;
    }
    if (!moved) break;
  }
  return bottom;
}

} // namespace sdl
