// The game in a browser page: the same window backend (SDL2 over a WebGL 2 canvas) and
// Engine::Frame as on desktop, driven by requestAnimationFrame instead of a loop, since
// a page must never block.
#include "app/web/WebRunner.h"

#include "app/Autopilot.h"
#include "app/web/WebSession.h"
#include "app/web/WebTestHook.h"
#include "app/window/WindowStart.h"
#include "content/art/ArtCatalog.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/GameWindow.h"
#include "platform/web/PageFonts.h"
#include "platform/web/PageLifecycle.h"
#include "platform/web/PageScreen.h"
#include "platform/web/PageTextInput.h"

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

// The start's share of an animation frame: a page's task that runs longer holds the
// page's input and paint (Lighthouse counts what runs over 50 ms on a phone four times
// slower than this one as blocking).
constexpr auto kStartStepBudget = std::chrono::milliseconds(8);
// The art the lobby does not draw at once (floors, skin parts) goes to the GPU a piece
// an animation frame from this long after the first frame, so a match or the shop
// usually finds it there (what is drawn before is painted when first drawn). Not sooner:
// on a slow phone a piece makes a long frame, and PLAY should answer within 2 s.
constexpr double kLaterArtAfterSeconds = 3.0;

struct WebGame {
  sdl::GameWindow window;
  std::optional<WindowStartSteps> starting; // until the start is over
  art::ArtCatalog laterArt;                 // what the start left for later (LaterArt)
  std::size_t nextLaterArt = 0;             // of laterArt.materials
  double firstFrameAt = -1;                 // unscaled time of the first frame
  WebPageOptions pageOptions;
  uint64_t seed = 0;
  SessionSetup session;
  std::optional<float> fixedDt;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool firstFrameShown = false;
  std::optional<WebTestHook> hook;
  std::optional<Autopilot> pilot;
  double endedAt = -1; // unscaled time the last match ended, while its end screen shows
  std::unique_ptr<web::PageLifecycle> page;
  std::optional<web::PageTextInput> text; // the page's input over the name field
};

WebGame* running = nullptr;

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

bool FinishStart(WebGame& game);

void Frame(void* arg) {
  auto& game = *static_cast<WebGame*>(arg);
  if (game.starting) {
    if (game.starting->Step(kStartStepBudget)) return;
    if (!FinishStart(game)) emscripten_cancel_main_loop();
    return;
  }
  Engine& engine = *game.session.engine;
  const auto now = std::chrono::steady_clock::now();
  float dt = std::chrono::duration<float>(now - game.last).count();
  game.last = now;
  // The page stops the loop while the app is paused (PageLifecycle); a frame already asked
  // for may still come.
  if (engine.paused()) return;
  Pilot(game, engine);
  game.window.SetSafeAreaInsets(web::PageSafeArea());
  // A fixed frame time is one engine frame each (a seeded run repeats); measured time
  // is caught up in as many frames as it needs, so a slow phone plays in real time.
  if (game.fixedDt)
    engine.Frame(std::min(*game.fixedDt, 0.1f));
  else
    engine.Advance(dt);
  if (game.text) game.text->AfterFrame();
  game.window.Present();
  if (game.hook && game.hook->AfterFrame()) {
    const WebMatchRecord& r = *game.hook->lastMatch();
    std::cout << "catarena: match result=" << r.result << " kills=" << r.kills << " coins=" << r.coins
              << std::endl;
    game.endedAt = engine.time().unscaledTime();
  }
  // A page cannot close its own tab: it goes back to where the player came from.
  if (game.page) game.page->AfterFrame();
  const double seconds = engine.time().unscaledTime();
  if (game.firstFrameShown && game.nextLaterArt < game.laterArt.materials.size() &&
      seconds - game.firstFrameAt >= kLaterArtAfterSeconds) {
    game.window.Preload({game.laterArt.materials[game.nextLaterArt++]}, {});
    if (game.nextLaterArt == game.laterArt.materials.size()) game.laterArt = {};
  }
  if (!game.firstFrameShown) {
    game.firstFrameShown = true;
    game.firstFrameAt = seconds;
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
}

// What follows the window's start: the page's own parts of the game. False when the
// game cannot run (the reason is on the console).
bool FinishStart(WebGame& game) {
  WindowStart start = std::move(game.starting->result());
  game.starting.reset();
  if (!start.windowOpen) {
    std::cerr << "catarena: no WebGL 2 canvas (" << start.session.error << ")\n";
    return false;
  }
  // The page carries the UI font alone; the other faces of the chain come when needed.
  if (sdl::FontAtlas* fonts = game.window.fonts()) fonts->faces().SetLackingListener(&web::AskPageForFont);
  if (!start.session.engine) {
    std::cerr << "catarena: " << start.session.error << "\n";
    return false;
  }
  game.session = std::move(start.session);
  Engine& engine = *game.session.engine;
  game.text.emplace(game.window);
  game.hook.emplace(engine, game.window);
  if (game.pageOptions.testHook) game.hook->InstallInPage();
  if (game.pageOptions.autopilot) {
    game.pilot.emplace(game.seed);
    spdlog::info("web: the autopilot plays (seed {})", game.seed);
  }
  running = &game;
  // The start's time is not game time.
  game.last = std::chrono::steady_clock::now();
  // Once the game is there, which a page in a background tab pauses at once. Paused time
  // is not game time either: the clock starts again when the app runs again.
  WebGame* g = &game;
  game.page = std::make_unique<web::PageLifecycle>(engine, game.window.sdlWindow(),
                                                   [g] { g->last = std::chrono::steady_clock::now(); });
  return true;
}

} // namespace

// Called by the page once fonts the game asked for (platform/web/PageFonts.h) are in its
// file system.
extern "C" EMSCRIPTEN_KEEPALIVE void catarena_fonts_added() {
  if (sdl::FontAtlas* fonts = running ? running->window.fonts() : nullptr) fonts->FontsAdded();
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
  // Before the window: its canvas is sized by the capped pixel ratio.
  catarena_screen_install(web::kMaxPixelRatio);
  auto* game = new WebGame; // lives as long as the page
  const uint64_t seed = options.seed.value_or(Random::ClockSeed());
  game->pageOptions = page;
  game->seed = seed;
  game->fixedDt = options.fixedDt;
  // The start runs a step an animation frame, then the same loop runs the game.
  // What the lobby draws at once goes to the GPU in the start, the rest after it.
  game->starting.emplace(
      game->window, sdl::WindowConfig{},
      [options, seed](sdl::ToastOverlay& toasts) { return MakeWebSession(options, seed, toasts); },
      art::LobbyArt);
  game->laterArt = art::LaterArt();
  emscripten_set_main_loop_arg(Frame, game, 0, false);
  return 0;
}
