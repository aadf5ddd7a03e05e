// Reloading the game scene, as every match after the first does: unload it, build
// it again (35 pooled bots, 30 labels, the UI), wake it and run its first frame.
#include "content/Scenes.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <benchmark/benchmark.h>

namespace {

void BM_GameSceneReload(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  SceneController::ResetProcessFlagsForTests();
  Engine engine;
  RegisterScenes(engine.scenes());
  engine.scenes().LoadSceneNow(kBootstrapScene);
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
  for (auto _ : state) {
    engine.scenes().UnloadSceneAsync(kGameScene);
    engine.scenes().LoadScene(kGameScene, LoadSceneMode::Additive);
    engine.Frame(1.0f / 60.0f); // completes the unload and the load at its end
    engine.Frame(1.0f / 60.0f); // the new scene's first frame (its start step)
  }
  state.counters["scenes"] = engine.scenes().sceneCount();
}
BENCHMARK(BM_GameSceneReload)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Cold start of the game without a window: bootstrap, game scene, first lobby frame.
void BM_ColdStartToLobby(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  for (auto _ : state) {
    SceneController::ResetProcessFlagsForTests();
    Engine engine;
    RegisterScenes(engine.scenes());
    engine.scenes().LoadSceneNow(kBootstrapScene);
    engine.Frame(1.0f / 60.0f);
    engine.Frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(engine.scenes().sceneCount());
  }
}
BENCHMARK(BM_ColdStartToLobby)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
