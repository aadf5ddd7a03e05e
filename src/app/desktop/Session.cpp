/*
 * Builds a game session by filling a set of platform services and handing them to a new engine.
 * Windowed and headless sessions start from the same base services and differ in the device, and a
 * windowed one also gets audio output and an image decoder. The configuration comes first because
 * the store and the device take their data folder from it.
 */
#include "app/desktop/Session.h"

#include "app/StoreToasts.h"
#include "content/Scenes.h"
#include "platform/desktop/DataFolder.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/desktop_video.h"
#include "platform/headless/NavBuildThread.h"
#include "platform/log.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/sdl/Locale.h"
#include "platform/sdl/audio_mixer.h"

#include <string>

PlatformServices DesktopHeadlessServices() {
  PlatformServices services;
  services.videoOpener = OpenDesktopVideo;
  services.navBuild = std::make_unique<NavBuildThread>();
  return services;
}

SessionSetup MakeSession(const AppOptions& options, uint64_t seed, sdl::ToastOverlay* toasts) {
  SessionSetup setup;
  const bool headless = toasts == nullptr;
  EngineConfig config;
  // On failure the setup goes back with its error filled in and no engine, which callers must
  // check before using it.
  if (!MakeSessionConfig(options, seed, options.fixedDt.has_value() || headless,
                         options.dataDir.empty() ? DesktopDataFolder() : std::filesystem::path(), config,
                         setup.error))
    return setup;
  PlatformServices services = DesktopHeadlessServices();
  services.store = OpenSqliteStore(config.dataDir / "settings.db");
  if (headless) {
    // Set up through its own type before the move, since the engine's services hold it only as a
    // general device.
    auto recording = std::make_unique<RecordingDevice>();
    recording->language = ResolveLanguage(options.language);
    recording->reachable = !options.offline;
    services.device = std::move(recording);
  } else {
    // The device takes its own options; the command line's are translated here.
    DesktopDevice::Options desktop;
    desktop.offline = options.offline;
    desktop.language = options.language;
    desktop.dataDir = config.dataDir;
    desktop.toasts = toasts;
    services.device = std::make_unique<DesktopDevice>(std::move(desktop));
    services.audioOutput = OpenMixerBackend;
    services.imageDecoder = DecodeImageFile; // the flags, through SDL2_image
  }
  // The services are moved away here, so everything they need must be set above.
  setup.engine = std::make_unique<Engine>(config, std::move(services));
  ToastStoreProblems(*setup.engine);
  RegisterScenes(setup.engine->scenes());
  return setup;
}
