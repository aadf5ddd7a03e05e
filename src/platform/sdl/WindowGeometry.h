#pragma once
// Where the window was: its windowed rectangle (screen units, the desktop's
// coordinates: x, y the outer corner of the window manager's frame, title bar
// included; width, height the picture inside it) and whether it was fullscreen, kept
// in the store as JSON under kWindowGeometryKey. At start the rectangle is fitted to the displays there are
// now, so a window saved on a monitor since unplugged opens on one that exists.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdl {

inline constexpr std::string_view kWindowGeometryKey = "window_geometry";

struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
  template <class V> void Visit(V& v) {
    v("x", x);
    v("y", y);
    v("width", width);
    v("height", height);
    v("fullscreen", fullscreen);
  }
  WindowRect rect() const { return {x, y, width, height}; }
};

// Null for text that is not a saved geometry (or a size no window has).
std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text);
std::string WriteWindowGeometry(const WindowGeometry& geometry);

// `saved` moved and shrunk to lie wholly on one of `displays` (their usable bounds):
// the one it overlaps most, or the first (the primary) when it is on none of them,
// centred there. Never smaller than `minimum` unless the display is. Null when there
// are no displays.
std::optional<WindowRect> FitToDisplays(const WindowRect& saved, const std::vector<WindowRect>& displays,
                                        int minimumWidth, int minimumHeight);

} // namespace sdl
