#pragma once
// The start both window front ends share (the desktop's WindowRunner, the page's
// WebRunner): the window opened; the platform's session made with the window's toast
// overlay, so the device shows toasts there; sprites resolved (the flags through the
// platform's image decoder); the game's art sent to the GPU; the engine attached; the
// bootstrap scene loaded. Only the session differs between platforms: its services
// (platform.h) and its data folder.
#include "app/SessionConfig.h"

#include <functional>

namespace sdl {
class GameWindow;
class ToastOverlay;
struct WindowConfig;
} // namespace sdl

using WindowSessionMaker = std::function<SessionSetup(sdl::ToastOverlay& toasts)>;

struct WindowStart {
  bool windowOpen = false; // false: no window (why in session.error), nothing else was done
  SessionSetup session;    // the engine running in the window, or null (why in session.error)
};

WindowStart StartInWindow(sdl::GameWindow& window, const sdl::WindowConfig& config,
                          const WindowSessionMaker& makeSession);
