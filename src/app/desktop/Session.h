#pragma once
// One running game on the desktop: the engine on the desktop's services (platform.h)
// and the game's scenes registered, made from the command line's options.
#include "app/AppOptions.h"
#include "app/SessionConfig.h"

#include <cstdint>

namespace sdl {
class ToastOverlay;
}

// Prepares the data folder and the store. `toasts` is the window's overlay, where the
// device shows toasts; null: a headless session (a recording device, silent audio).
SessionSetup MakeSession(const AppOptions& options, uint64_t seed, sdl::ToastOverlay* toasts);

// The desktop's services for a headless engine: the FFmpeg video decoder and the
// navigation build thread.
PlatformServices DesktopHeadlessServices();
