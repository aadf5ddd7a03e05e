#pragma once
// The phone's screen as the page has it (src/platform/web/screen_library.js):
//   - the canvas's drawing buffer is capped at kMaxPixelRatio pixels per CSS pixel (a
//     phone at 2.625 drew 2.6 million pixels a frame); text is laid out and drawn in
//     the buffer's own pixels, so it stays sharp at that size;
//   - the first touch asks for full screen and then for landscape; where the browser
//     refuses either, the page's "turn your phone" card stays as it was;
//   - the safe area's insets (env(safe-area-inset-*)), followed as they change;
//   - the Screen Wake Lock, taken while the game asks and the page is shown.
#include "platform/gl/UiLayout.h"

namespace web {
constexpr double kMaxPixelRatio = 1.5;
} // namespace web

extern "C" {
// Installs the page's side; before the window opens, whose canvas the cap sizes.
void catarena_screen_install(double maxPixelRatio);
// The safe area's insets in CSS pixels: left, top, right, bottom (zero on a desktop).
void catarena_screen_safe_area(float* insets);
// 1: keep the screen awake while the page is shown (taken again after it was hidden); 0: let go.
void catarena_screen_keep_awake(int awake);
}

namespace web {
inline gl::UiInsets PageSafeArea() {
  float v[4] = {0, 0, 0, 0};
  catarena_screen_safe_area(v);
  return {v[0], v[1], v[2], v[3]};
}
} // namespace web
