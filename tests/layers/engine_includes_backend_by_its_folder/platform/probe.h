#pragma once
// Probe: the engine reaching a backend through its own folder.
#include "sdl/GameWindow.h"
