#include "app/Simulator.h"

#include "app/DataFolderLock.h"
#include "app/MatchRunner.h"
#include "app/SceneHash.h"
#include "combatants/EnemyPool.h"
#include "content/Scenes.h"
#include "hud/UIManager.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/ui.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {
// Scripted presses of a frames run: the lobby's start button, then the guide's close button.
constexpr int kPressStartFrame = 600;
constexpr int kCloseGuideFrame = 660;
constexpr int kReportEvery = 300;

SceneController* FindController(Engine& engine) {
  GameObject* o = engine.scenes().FindObject("SceneController");
  return o ? o->GetComponent<SceneController>() : nullptr;
}

Button* FindButton(Engine& engine, const char* name) {
  Scene* scene = engine.scenes().GetSceneByBuildIndex(kGameScene);
  for (int r = 0; scene && r < scene->rootCount(); ++r)
    if (GameObject* o = scene->root(r)->FindInChildren(name)) return o->GetComponent<Button>();
  return nullptr;
}

const char* StateOf(const SceneController& c) {
  if (c.isWin) return "won";
  if (c.isGameOver) return "lost";
  if (c.isPLay) return "playing";
  if (c.isDemo) return c.guideCanvas && c.guideCanvas->activeSelf() ? "guide" : "lobby";
  return "countdown";
}

void Report(Engine& engine, int frame) {
  SceneController* c = FindController(engine);
  if (!c || !c->gameManager || !c->gameManager->enemyPool) {
    std::printf("frame %d no game scene\n", frame);
    return;
  }
  const EnemyPool& pool = *c->gameManager->enemyPool;
  std::printf("frame %d state %s map %d bots-lent %zu bots-free %zu in-container %d kills %d coins %d\n",
              frame, StateOf(*c), c->indexMap, pool.listUsed.size(), pool.listEnemy.size(),
              c->gameManager->enemyParent ? c->gameManager->enemyParent->childCount() : -1,
              c->playerInfor ? c->playerInfor->countKill : 0, engine.store().GetInt("key_coin"));
}

void Press(Engine& engine, const char* name, int frame) {
  Button* button = FindButton(engine, name);
  std::printf("frame %d press %s%s\n", frame, name,
              button && button->isActiveAndEnabled() ? "" : " (not shown)");
  if (button) engine.QueueClick(button);
}

// A fresh install: nothing stored, so two runs with one seed print the same lines.
std::unique_ptr<Engine> MakeFreshEngine(const AppOptions& options, uint64_t seed,
                                        const HeadlessServices& platform) {
  EngineConfig config;
  config.seed = seed;
  config.seeded = true;
  config.deterministic = true;
  auto device = std::make_unique<RecordingDevice>();
  if (!options.language.empty()) device->language = options.language;
  device->reachable = !options.offline;
  PlatformServices services = platform ? platform() : PlatformServices{};
  services.store = MakeMemoryStore();
  services.device = std::move(device);
  auto engine = std::make_unique<Engine>(config, std::move(services));
  RegisterScenes(engine->scenes());
  return engine;
}

// Runs the bootstrap and game scenes for `frames` frames: the demo fight behind the
// lobby, then a match started through the start button and the guide.
void RunScenes(Engine& engine, int frames, float dt) {
  engine.scenes().LoadSceneNow(kBootstrapScene);
  for (int frame = 1; frame <= frames && !engine.quitRequested(); ++frame) {
    if (frame == kPressStartFrame) Press(engine, "BtnStart", frame);
    if (frame == kCloseGuideFrame) Press(engine, "BtnCloseGuide", frame);
    engine.Frame(dt);
    if (frame == 2 || frame % kReportEvery == 0 || frame == frames) Report(engine, frame);
  }
}
} // namespace

int RunSimulator(const AppOptions& options, const HeadlessServices& platform) {
  const uint64_t seed = options.seed.value_or(Random::ClockSeed());
  const float dt = options.fixedDt.value_or(1.0f / 60.0f);
  // Headless runs play a fresh install in memory, so a seed repeats exactly; a given
  // data folder must still be usable.
  if (!options.dataDir.empty()) {
    std::string why;
    if (!Files::Prepare(options.dataDir, &why)) {
      std::cerr << "catarena: " << why << "\n";
      return 1;
    }
  }
  // Matches on the folder's store are the only ones that touch it: they take it for the
  // whole run (the worker that plays them shares the lock).
  DataFolderLock lock;
  if (options.persist) {
    std::string why;
    if (!lock.Take(options.dataDir, why)) {
      std::cerr << "catarena: " << why << "\n";
      return 2;
    }
  }
  if (!options.ackFile.empty()) {
    // Refused before the run: a run whose writes are not acknowledged is no crash test.
    const int fd = open(options.ackFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::cerr << "catarena: cannot open the ack file '" << options.ackFile << "': " << std::strerror(errno)
                << "\n";
      return 1;
    }
    close(fd);
  }
  // Stdout carries the run's own lines; the developer log goes beside them on stderr.
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.clear();
  sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  if (options.frames <= 0) return RunMatches(options, platform);

  std::unique_ptr<Engine> engine = MakeFreshEngine(options, seed, platform);
  const int frames = options.frames;
  const auto start = std::chrono::steady_clock::now();
  RunScenes(*engine, frames, dt);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames %d seed %llu game-time %.2f scenes %d hash %016llx\n", frames,
              static_cast<unsigned long long>(seed), engine->time().time(), engine->scenes().sceneCount(),
              static_cast<unsigned long long>(HashScenes(*engine)));
  std::fprintf(stderr, "simulated %d frames in %.3f s (%.0f frames/s)\n", frames, seconds,
               seconds > 0 ? frames / seconds : 0.0);
  return 0;
}
