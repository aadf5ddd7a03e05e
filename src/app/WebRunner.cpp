// The game in a browser page: the same window backend (SDL2 over a WebGL 2 canvas) and
// Engine::Frame as on desktop, driven by requestAnimationFrame instead of a loop, since
// a page must never block.
#include "app/WebRunner.h"

#include "app/Autopilot.h"
#include "app/WebSession.h"
#include "app/WebTestHook.h"
#include "content/Scenes.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/web/PageFonts.h"
#include "platform/web/PageLifecycle.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

namespace {

// How long the autopilot looks at the end screen before it plays again.
constexpr double kEndScreenSeconds = 3.0;

struct WebGame {
  sdl::GameWindow window;
  SessionSetup session;
  std::optional<float> fixedDt;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool firstFrameShown = false;
  std::optional<WebTestHook> hook;
  std::optional<Autopilot> pilot;
  double endedAt = -1; // unscaled time the last match ended, while its end screen shows
  // The page covers the game (a phone held upright): the app pauses as when it goes
  // to the background, through the window's own event path.
  bool pageWantsPause = false;
  bool pauseDelivered = false;
  std::unique_ptr<web::PageLifecycle> page;
  bool quitLogged = false;
};

WebGame* running = nullptr;

void PushAppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

// The autopilot's part of a frame: steer, and once a match has ended and its end
// screen has been seen, play again.
void Pilot(WebGame& game, Engine& engine) {
  if (!game.pilot) return;
  game.pilot->Tick(engine);
  if (game.endedAt < 0 || engine.time().unscaledTime() - game.endedAt < kEndScreenSeconds) return;
  GameObject* o = engine.scenes().FindObject("SceneController");
  auto* sc = o ? o->GetComponent<SceneController>() : nullptr;
  if (sc && !(sc->isWin || sc->isGameOver)) {
    game.endedAt = -1; // the next match has begun
    return;
  }
  if (Button* replay = sc ? FindButton(&sc->gameObject(), "BtnReplay") : nullptr;
      replay && replay->gameObject().activeInHierarchy() && replay->interactable) {
    engine.QueueClick(replay);
    game.endedAt = engine.time().unscaledTime(); // and wait again if the press is not taken
  }
}

void Frame(void* arg) {
  auto& game = *static_cast<WebGame*>(arg);
  Engine& engine = *game.session.engine;
  const auto now = std::chrono::steady_clock::now();
  float dt = std::chrono::duration<float>(now - game.last).count();
  game.last = now;
  if (game.pageWantsPause) {
    // One frame delivers the pause, then the game stands still until the page lets go.
    if (game.pauseDelivered) return;
    PushAppEvent(SDL_APP_WILLENTERBACKGROUND);
    engine.Frame(0.0f);
    game.pauseDelivered = true;
    return;
  }
  if (game.fixedDt) dt = *game.fixedDt;
  Pilot(game, engine);
  engine.Frame(std::min(dt, 0.1f));
  game.window.Present();
  if (game.hook && game.hook->AfterFrame()) {
    const WebMatchRecord& r = *game.hook->lastMatch();
    std::cout << "catarena: match result=" << r.result << " kills=" << r.kills << " coins=" << r.coins
              << std::endl;
    game.endedAt = engine.time().unscaledTime();
  }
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

// Called by the page once fonts the game asked for (platform/web/PageFonts.h) are in its
// file system.
extern "C" EMSCRIPTEN_KEEPALIVE void catarena_fonts_added() {
  if (sdl::FontAtlas* fonts = running ? running->window.fonts() : nullptr) fonts->FontsAdded();
}

// Called by the page: 1 while it covers the game (e.g. "turn your phone"), 0 after.
extern "C" EMSCRIPTEN_KEEPALIVE void catarena_page_pause(int paused) {
  if (!running) return;
  WebGame& game = *running;
  const bool want = paused != 0;
  if (want == game.pageWantsPause) return;
  game.pageWantsPause = want;
  if (!want) {
    if (game.pauseDelivered) PushAppEvent(SDL_APP_DIDENTERFOREGROUND);
    game.pauseDelivered = false;
    game.last = std::chrono::steady_clock::now(); // the covered time is not game time
  }
}

int TakeWebPageFlags(int argc, char** argv, WebPageOptions& page) {
  int kept = argc > 0 ? 1 : 0;
  for (int i = kept; i < argc; ++i) {
    if (std::strcmp(argv[i], "--autopilot") == 0)
      page.autopilot = true;
    else if (std::strcmp(argv[i], "--test-hook") == 0)
      page.testHook = true;
    else
      argv[kept++] = argv[i];
  }
  return kept;
}

int RunWebPage(const AppOptions& options, const WebPageOptions& page) {
  auto* game = new WebGame; // lives as long as the page
  std::string why;
  sdl::WindowConfig config;
  if (!game->window.Open(config, &why)) {
    std::cerr << "catarena: no WebGL 2 canvas (" << why << ")\n";
    return 1;
  }
  // The page carries the UI font alone; the other faces of the chain come when needed.
  if (sdl::FontAtlas* fonts = game->window.fonts()) fonts->faces().SetLackingListener(&web::AskPageForFont);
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
  game->hook.emplace(engine, game->window);
  if (page.testHook) game->hook->InstallInPage();
  if (page.autopilot) {
    game->pilot.emplace(seed);
    spdlog::info("web: the autopilot plays (seed {})", seed);
  }
  running = game;
  emscripten_set_main_loop_arg(Frame, game, 0, false);
  // After the loop exists, which a page opened in a background tab pauses at once. Hidden
  // time is not game time: the clock starts again when the page is shown.
  game->page =
      std::make_unique<web::PageLifecycle>(engine, [game] { game->last = std::chrono::steady_clock::now(); });
  return 0;
}
