#pragma once
// One running game in a browser page: the engine on the page's services (platform.h):
// its data folder, the web device, the mixer over Web Audio, the browser's video, and
// the game's scenes registered.
#include "app/AppOptions.h"
#include "app/SessionConfig.h"

namespace sdl {
class ToastOverlay;
}

// `toasts` is the window's overlay, where the device shows toasts.
SessionSetup MakeWebSession(const AppOptions& options, uint64_t seed, sdl::ToastOverlay& toasts);
