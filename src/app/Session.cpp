#include "app/Session.h"

#include "content/Scenes.h"
#include "platform/desktop_video.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sdl/DataFolder.h"
#include "platform/sdl/DesktopDevice.h"
#include "platform/sdl/Locale.h"
#include "platform/sdl/audio_mixer.h"

#include <cstring>

SessionSetup MakeSession(const AppOptions& options, bool headless, uint64_t seed) {
  SessionSetup setup;
  EngineConfig config;
  config.seed = seed;
  config.seeded = true;
  config.deterministic = options.fixedDt.has_value() || headless;
  config.dataDir = options.dataDir.empty() ? DesktopDataFolder() : std::filesystem::path(options.dataDir);
  std::string why;
  if (!Files::Prepare(config.dataDir, &why)) {
    setup.error = why;
    return setup;
  }
  config.promoConfig = options.promoConfig;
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
    desktop.dataDir = config.dataDir;
    device = std::make_unique<DesktopDevice>(std::move(desktop));
    audio = std::make_unique<AudioSystem>(OpenMixerBackend);
  }
  setup.engine = std::make_unique<Engine>(config, std::move(store), std::move(device), std::move(audio));
  setup.engine->SetVideoOpener(OpenDesktopVideo);
  RegisterScenes(setup.engine->scenes());
  return setup;
}

namespace {
void Mix(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ULL; // FNV-1a
  }
}
void HashTree(uint64_t& h, const GameObject& o) {
  Mix(h, o.name().data(), o.name().size());
  const bool active = o.activeSelf();
  Mix(h, &active, sizeof active);
  Mix(h, &o.localPosition(), sizeof(Vec3));
  Mix(h, &o.localRotation(), sizeof(Quat));
  Mix(h, &o.localScale(), sizeof(Vec3));
  for (int i = 0; i < o.childCount(); ++i) HashTree(h, *o.GetChild(i));
}
} // namespace

uint64_t HashScenes(Engine& engine) {
  uint64_t h = 14695981039346656037ULL;
  for (int s = 0; s < engine.scenes().sceneCount(); ++s) {
    Scene* scene = engine.scenes().GetSceneAt(s);
    const int index = scene->buildIndex();
    Mix(h, &index, sizeof index);
    for (int r = 0; r < scene->rootCount(); ++r) HashTree(h, *scene->root(r));
  }
  return h;
}
