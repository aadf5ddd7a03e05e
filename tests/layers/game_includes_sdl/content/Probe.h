#pragma once
// Probe: content calling SDL directly.
#include <SDL.h>
