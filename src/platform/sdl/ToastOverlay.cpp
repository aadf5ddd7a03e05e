#include "platform/sdl/ToastOverlay.h"

#include <mutex>

namespace {
std::mutex& QueueMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& Queue() {
  static std::vector<std::string> q;
  return q;
}
} // namespace

void ShowToastOverlay(std::string message) {
  std::lock_guard lock(QueueMutex());
  Queue().push_back(std::move(message));
}

namespace sdl {

void ToastOverlay::Push(std::string message) { toasts_.push_back({std::move(message), -1}); }

void ToastOverlay::Update(double now) {
  {
    std::lock_guard lock(QueueMutex());
    drained_.swap(Queue());
  }
  for (auto& m : drained_) Push(std::move(m));
  drained_.clear();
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
      bottom = b.maxY + gap;
      moved = true;
    }
    if (!moved) break;
  }
  return bottom;
}

} // namespace sdl
