#include "app/WebSession.h"

#include "app/SessionConfig.h"
#include "app/StoreToasts.h"
#include "content/Scenes.h"
#include "platform/log.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/web/PageStorage.h"
#include "platform/web/WebDevice.h"
#include "platform/web/WebVideo.h"

#include <cstdlib>
#include <string>

SessionSetup MakeWebSession(const AppOptions& options, uint64_t seed) {
  SessionSetup setup;
  // The page's assets are packaged at /assets (catarena.data).
  setenv("CATARENA_ASSET_DIR", "/assets", 0);
  EngineConfig config; // the page's data folder is /data, on IndexedDB (page_storage.js)
  if (!MakeSessionConfig(options, seed, options.fixedDt.has_value(), "/data", config, setup.error))
    return setup;
  // The folder goes to IndexedDB file by file, each copied when the copy reaches it: with a
  // rollback journal the settings file alone holds every write, and a WAL copied at another
  // moment (or damaged) cannot take the saved game with it.
  auto store = OpenSqliteStore(config.dataDir / "settings.db", StoreJournal::Rollback);
  setup.engine = std::make_unique<Engine>(config, std::move(store), std::make_unique<WebDevice>(),
                                          std::make_unique<AudioSystem>(OpenMixerBackend));
  setup.engine->SetVideoOpener(OpenWebVideo);
  ToastStoreProblems(*setup.engine);
  web::TellReadBackProblems(setup.engine->device());
  web::PersistStoreWrites(setup.engine->store());
  RegisterScenes(setup.engine->scenes());
  return setup;
}
