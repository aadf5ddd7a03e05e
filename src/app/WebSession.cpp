#include "app/WebSession.h"

#include "app/StoreToasts.h"
#include "content/Scenes.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/web/WebDevice.h"
#include "platform/web/WebVideo.h"

#include <cstdlib>
#include <string>

SessionSetup MakeWebSession(const AppOptions& options, uint64_t seed) {
  SessionSetup setup;
  // The page's assets are packaged at /assets (catarena.data).
  setenv("CATARENA_ASSET_DIR", "/assets", 0);
  EngineConfig config;
  config.seed = seed;
  config.seeded = true;
  config.deterministic = options.fixedDt.has_value();
  config.dataDir =
      options.dataDir.empty() ? std::filesystem::path("/data") : std::filesystem::path(options.dataDir);
  std::string why;
  if (!Files::Prepare(config.dataDir, &why)) {
    setup.error = why;
    return setup;
  }
  config.promoConfig = options.promoConfig;
  auto store = OpenSqliteStore(config.dataDir / "settings.db");
  setup.engine = std::make_unique<Engine>(config, std::move(store), std::make_unique<WebDevice>(),
                                          std::make_unique<AudioSystem>(OpenMixerBackend));
  setup.engine->SetVideoOpener(OpenWebVideo);
  ToastStoreProblems(*setup.engine);
  RegisterScenes(setup.engine->scenes());
  return setup;
}
