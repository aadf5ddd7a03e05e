#include "app/Simulator.h"

#include "app/Session.h"
#include "content/Scenes.h"
#include "platform/log.h"

#include <chrono>
#include <cstdio>
#include <iostream>

int RunSimulator(const AppOptions& options) {
  const uint64_t seed = options.seed.value_or(Random::ClockSeed());
  const float dt = options.fixedDt.value_or(1.0f / 60.0f);
  SessionSetup session = MakeSession(options, /*headless=*/true, seed);
  if (!session.engine) {
    std::cerr << "catarena: " << session.error << "\n";
    return 1;
  }
  Engine& engine = *session.engine;
  const int frames = options.frames > 0 ? options.frames : 600;
  const auto start = std::chrono::steady_clock::now();
  engine.scenes().LoadSceneNow(kBootstrapScene);
  engine.Run(frames, dt);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames %d seed %llu game-time %.2f scenes %d hash %016llx\n", frames,
              static_cast<unsigned long long>(seed), engine.time().time(), engine.scenes().sceneCount(),
              static_cast<unsigned long long>(HashScenes(engine)));
  std::fprintf(stderr, "simulated %d frames in %.3f s (%.0f frames/s)\n", frames, seconds,
               seconds > 0 ? frames / seconds : 0.0);
  return 0;
}
