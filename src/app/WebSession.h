#pragma once
// One running game in a browser page: the engine on the page's data folder, the web
// device, the mixer over Web Audio and the game's scenes registered.
#include "app/AppOptions.h"
#include "app/Session.h"

SessionSetup MakeWebSession(const AppOptions& options, uint64_t seed);
