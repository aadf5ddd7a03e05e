#pragma once
// Probe: the engine reaching up into the game.
#include "match/GameManager.h"
