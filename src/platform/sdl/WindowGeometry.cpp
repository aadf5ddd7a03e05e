/*
 * Reads and writes a saved window geometry as JSON, and fits a saved rectangle onto the displays
 * present now. The display it overlaps most is chosen, then size and position are limited to it.
 */
#include "platform/sdl/WindowGeometry.h"

#include "platform/json.h"

#include <algorithm>

namespace sdl {

std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text) {
  WindowGeometry g;
  if (text.empty() || !json::Read(text, g)) return std::nullopt;
  if (g.width <= 0 || g.height <= 0) return std::nullopt;
  return g;
}

std::string WriteWindowGeometry(const WindowGeometry& geometry) { return json::Write(geometry); }

namespace {
long long OverlapArea(const WindowRect& a, const WindowRect& b) {
  // Summed as long long, since position plus size could overflow an int.
  const long long w = std::min<long long>(1LL * a.x + a.w, 1LL * b.x + b.w) - std::max(a.x, b.x);
  const long long h = std::min<long long>(1LL * a.y + a.h, 1LL * b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}
} // namespace

std::optional<WindowRect> FitToDisplays(const WindowRect& saved, const std::vector<WindowRect>& displays,
                                        int minimumWidth, int minimumHeight) {
  const WindowRect* best = nullptr;
  long long bestArea = 0;
  for (const WindowRect& d : displays) {
    if (d.w <= 0 || d.h <= 0) continue;
    if (!best) best = &d; // the primary display comes first
    // Strictly greater, so the earlier display wins a tie.
    if (const long long area = OverlapArea(saved, d); area > bestArea) {
      bestArea = area;
      best = &d;
    }
  }
  if (!best) return std::nullopt;
  const WindowRect& d = *best;
  WindowRect r;
  // The display's size beats the minimum, which keeps the clamp ranges below valid.
  r.w = std::min(std::max(saved.w, minimumWidth), d.w);
  r.h = std::min(std::max(saved.h, minimumHeight), d.h);
  if (bestArea == 0) {
    // No overlap: centre it, so 800 wide on a 1920 display at 0 gives x = 560.
    r.x = d.x + (d.w - r.w) / 2;
    r.y = d.y + (d.h - r.h) / 2;
  } else {
    r.x = std::clamp(saved.x, d.x, d.x + d.w - r.w);
    r.y = std::clamp(saved.y, d.y, d.y + d.h - r.h);
  }
  return r;
}

} // namespace sdl
