/*
 * Copies the command line's choices into the engine's configuration, then prepares the chosen
 * folder; on failure the config is already filled in, so check the result first.
 */
#include "app/SessionConfig.h"

#include "platform/files.h"

bool MakeSessionConfig(const AppOptions& options, uint64_t seed, bool deterministic,
                       const std::filesystem::path& defaultDataDir, EngineConfig& config, std::string& why) {
  config.seed = seed;
  config.seeded = true;
  config.deterministic = deterministic;
  config.dataDir = options.dataDir.empty() ? defaultDataDir : std::filesystem::path(options.dataDir);
  config.promoConfig = options.promoConfig;
  return Files::Prepare(config.dataDir, &why);
}
