#pragma once
// The game in a window, and the screenshot mode: opens the window, runs the same
// Engine::Frame loop as headless runs (events through the poll hook, drawing
// through the render hook), and falls back to a headless demo match when no
// window can be opened.
//
// Screenshot mode renders --frames frames at a fixed 1/60 s (or --fixed-dt), drives
// the game to the asked scene through its own buttons, and writes the last frame
// as PNG. For tests, CATARENA_SCREENSHOT_ACTIONS adds scripted input (ScreenshotActions.h)
// and CATARENA_SCREENSHOT_BUTTONS names a file for the buttons the last frame drew.
#include "app/AppOptions.h"

int RunWindow(const AppOptions& options);
