#pragma once
// SDL events as a mouse or a finger makes them, for the input tests.
#include <SDL.h>

namespace testsupport {

// The left button pressed or let go, or the mouse moved, at a window pixel.
inline SDL_Event MouseEvent(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// A finger at a point given in window pixels of a `window`-sized window (SDL reports
// it normalised).
inline SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y, float windowWidth,
                             float windowHeight) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x / windowWidth;
  e.tfinger.y = y / windowHeight;
  return e;
}

} // namespace testsupport
