// The game in a browser page: the same window backend (SDL2 over a WebGL 2 canvas) and
// Engine::Frame as on desktop, driven by requestAnimationFrame instead of a loop, since
// a page must never block.
#include "app/WebSession.h"
#include "app/WindowRunner.h"
#include "content/Scenes.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/web/PageLifecycle.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

namespace {

struct WebGame {
  sdl::GameWindow window;
  SessionSetup session;
  std::optional<float> fixedDt;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool firstFrameShown = false;
  std::unique_ptr<web::PageLifecycle> page;
  bool quitLogged = false;
};

void Frame(void* arg) {
  auto& game = *static_cast<WebGame*>(arg);
  Engine& engine = *game.session.engine;
  const auto now = std::chrono::steady_clock::now();
  float dt = std::chrono::duration<float>(now - game.last).count();
  game.last = now;
  if (game.fixedDt) dt = *game.fixedDt;
  engine.Frame(std::min(dt, 0.1f));
  game.window.Present();
  // A page cannot close its own tab: the game stays where the player is.
  if (engine.quitRequested() && !game.quitLogged) {
    game.quitLogged = true;
    spdlog::info("page: the game asked to quit; the page stays open (close the tab to leave)");
  }
  if (!game.firstFrameShown) {
    game.firstFrameShown = true;
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
}

} // namespace

int RunWindow(const AppOptions& options) {
  auto* game = new WebGame; // lives as long as the page
  std::string why;
  sdl::WindowConfig config;
  if (!game->window.Open(config, &why)) {
    std::cerr << "catarena: no WebGL 2 canvas (" << why << ")\n";
    return 1;
  }
  SetImageDecoder(DecodeImageFile);
  game->window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name); });
  const art::ArtCatalog art = art::SharedArt();
  game->window.Preload(art.materials, art.meshes);
  const uint64_t seed = options.seed.value_or(Random::ClockSeed());
  game->session = MakeWebSession(options, seed);
  if (!game->session.engine) {
    std::cerr << "catarena: " << game->session.error << "\n";
    return 1;
  }
  game->fixedDt = options.fixedDt;
  Engine& engine = *game->session.engine;
  game->window.Attach(engine);
  engine.scenes().LoadSceneNow(kBootstrapScene);
  emscripten_set_main_loop_arg(Frame, game, 0, false);
  // After the loop exists, which a page opened in a background tab pauses at once. Hidden
  // time is not game time: the clock starts again when the page is shown.
  game->page =
      std::make_unique<web::PageLifecycle>(engine, [game] { game->last = std::chrono::steady_clock::now(); });
  return 0;
}
