#pragma once
// The engine's settings for a session from the command line: the seed, whether frames
// follow a fixed clock, the data folder (made on disk) and the promo configuration.
#include "app/AppOptions.h"
#include "platform/engine.h"

#include <filesystem>
#include <memory>
#include <string>

// One running game: the engine on the platform's services with the game's scenes
// registered (each platform's front end makes it: app/desktop/, app/web/).
struct SessionSetup {
  std::unique_ptr<Engine> engine;
  std::string error; // why it could not be made (then engine is null)
};

// False, with the reason in `why`, when the data folder cannot be made. `defaultDataDir`
// is the platform's folder, used when the command line names none.
bool MakeSessionConfig(const AppOptions& options, uint64_t seed, bool deterministic,
                       const std::filesystem::path& defaultDataDir, EngineConfig& config, std::string& why);
