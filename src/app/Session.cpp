/*
 * Builds a session in dependency order: the configuration with its prepared folder, the store
 * inside that folder, the device and audio, then the engine that takes ownership of them, and last
 * the scenes registered on it.
 */
#include "app/Session.h"

#include "app/SessionConfig.h"
#include "app/StoreToasts.h"
#include "content/Scenes.h"
#include "platform/desktop_video.h"
#include "platform/log.h"
#include "platform/sdl/DataFolder.h"
#include "platform/sdl/DesktopDevice.h"
#include "platform/sdl/Locale.h"
#include "platform/sdl/audio_mixer.h"

#include <cstring>
#include <string>

SessionSetup MakeSession(const AppOptions& options, bool headless, uint64_t seed) {
  SessionSetup setup;
  EngineConfig config;
  // A headless run is deterministic even without a fixed frame time. The empty path is never used:
  // it is passed just when the options name a folder, which then wins. On failure the engine stays
  // null.
  if (!MakeSessionConfig(options, seed, options.fixedDt.has_value() || headless,
                         options.dataDir.empty() ? DesktopDataFolder() : std::filesystem::path(), config,
                         setup.error))
    return setup;
  auto store = OpenSqliteStore(config.dataDir / "settings.db");
  std::unique_ptr<Device> device;
  std::unique_ptr<AudioSystem> audio; // headless: the engine's silent books
  if (headless) {
    auto recording = std::make_unique<RecordingDevice>();
    recording->language = ResolveLanguage(options.language);
    recording->reachable = !options.offline;
    device = std::move(recording);
  } else {
    // The device takes its own options; the command line's are translated here.
    DesktopDevice::Options desktop;
    desktop.offline = options.offline;
    desktop.language = options.language;
    // Taken from the config, since the option is empty when the default folder is in use.
    desktop.dataDir = config.dataDir;
    device = std::make_unique<DesktopDevice>(std::move(desktop));
    audio = std::make_unique<AudioSystem>(OpenMixerBackend);
  }
  setup.engine = std::make_unique<Engine>(config, std::move(store), std::move(device), std::move(audio));
  setup.engine->SetVideoOpener(OpenDesktopVideo);
  ToastStoreProblems(*setup.engine);
  RegisterScenes(setup.engine->scenes());
  return setup;
}
