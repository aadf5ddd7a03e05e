#pragma once
// One running game: the engine with its store and device backends and the game's
// scenes registered, made from the command line's options.
#include "app/AppOptions.h"
#include "platform/engine.h"

#include <memory>
#include <string>

struct SessionSetup {
  std::unique_ptr<Engine> engine;
  std::string error; // why it could not be made (then engine is null)
};

// Prepares the data folder and the store. `headless` picks the recording device.
SessionSetup MakeSession(const AppOptions& options, bool headless, uint64_t seed);

// A hash of the loaded scenes' state: every object's name, activity and pose. Two
// runs with the same seed and frame time give the same hash.
uint64_t HashScenes(Engine& engine);
