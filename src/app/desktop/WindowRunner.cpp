#include "app/desktop/WindowRunner.h"

#include "app/DataFolderLock.h"
#include "app/Simulator.h"
#include "app/desktop/ScreenshotActions.h"
#include "app/desktop/ScreenshotFile.h"
#include "app/desktop/Session.h"
#include "app/window/WindowStart.h"
#include "combatants/CombatTypes.h"
#include "content/SimpleMeshes.h"
#include "content/Synth.h"
#include "content/art/ArtCache.h"
#include "match/GameManager.h"
#include "match/SceneController.h"
#include "platform/desktop/DataFolder.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/gl/UiLayout.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/sdl/GameWindow.h"
#include "platform/ui.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kAlreadyRunningTitle = "Catarena is already running";

using Action = ScreenshotAction;

// The way to each screen through the game's own buttons.
std::vector<Action> ScenePath(const std::string& scene, int frames) {
  using K = Action::Kind;
  std::vector<Action> path;
  if (scene == "match" || scene == "end") {
    path.push_back({K::Click, 10, "BtnStart", {}, {}});
    path.push_back({K::Click, 20, "BtnCloseGuide", {}, {}});
  }
  if (scene == "shop") path.push_back({K::Click, 10, "BtnShop", {}, {}});
  if (scene == "end") {
    // Run the player off the platform along a diagonal: the shortest way out of
    // every map shape (the cross's arms are long, its corners near).
    path.push_back({K::Drag, 90, "", {212, 212}, {}});
    path.push_back({K::Release, std::max(91, frames - 20), "", {}, {}});
  }
  return path;
}

bool ClickByName(Engine& engine, const std::string& name) {
  GameObject* object = engine.scenes().FindObject(name);
  Button* button = object ? object->GetComponent<Button>() : nullptr;
  if (!button) {
    spdlog::info("screenshot: no active button named '{}'", name);
    return false;
  }
  engine.QueueClick(button);
  return true;
}

// A mouse event at a point in screen pixels (y up), in the window's own
// coordinates, queued for the window's event poll like one the user made.
void PushMouse(Uint32 type, Vec2 pixel, Vec2 drawable) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  int w = 0, h = 0;
  if (window) SDL_GetWindowSize(window, &w, &h);
  const Vec2 k = w > 0 && h > 0 && drawable.x > 0 && drawable.y > 0
                     ? Vec2(static_cast<float>(w), static_cast<float>(h)) / drawable
                     : Vec2(1.0f);
  const int x = static_cast<int>(pixel.x * k.x);
  const int y = static_cast<int>((drawable.y - pixel.y) * k.y);
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

// A key or gamepad button event, queued for the window's poll like a real one.
void PushKey(const std::string& name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  if (e.key.keysym.sym == SDLK_UNKNOWN) spdlog::warn("screenshot: no key named '{}'", name);
  SDL_PushEvent(&e);
}

void PushPadButton(const std::string& name) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.state = SDL_PRESSED;
  e.cbutton.button = static_cast<Uint8>(SDL_GameControllerGetButtonFromString(name.c_str()));
  if (SDL_GameControllerGetButtonFromString(name.c_str()) == SDL_CONTROLLER_BUTTON_INVALID)
    spdlog::warn("screenshot: no gamepad button named '{}'", name);
  SDL_PushEvent(&e);
  e.type = SDL_CONTROLLERBUTTONUP;
  e.cbutton.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

// A flat-coloured cube: a landmark for picture checks. Magenta, except that the
// faces that turn away from `viewer` (a point in the parent's frame) are green:
// the picture shows green only when the renderer culls the wrong faces.
void AddMarker(GameObject& parent, const Vec3& local, float size, const Vec3& viewer) {
  GameObject* marker = parent.CreateChild("ScreenshotMarker");
  marker->SetLocalPosition(local);
  marker->SetLocalScale(Vec3(size));
  auto mesh = std::make_shared<Mesh>(*meshes::Cube());
  for (Vertex& v : mesh->vertices) {
    const Vec3 faceCentre = local + v.normal * (0.5f * size);
    const bool facesViewer = glm::dot(v.normal, viewer - faceCentre) > 0.0f;
    v.color = facesViewer ? Vec4(1, 0, 1, 1) : Vec4(0, 1, 0, 1);
  }
  auto* renderer = marker->AddComponent<MeshRenderer>();
  renderer->mesh = std::move(mesh);
  renderer->material = std::make_shared<Material>();
  renderer->material->lit = false;
  renderer->castShadows = false;
}

// Hung on the main camera; its faces are coloured as seen from where the picture is
// drawn from (the camera's framing may draw it from beside the object).
void HangMarker(Engine& engine, const Vec3& local) {
  if (GameObject* camera = engine.scenes().FindObject("Main Camera")) {
    const auto* view = camera->GetComponent<Camera>();
    AddMarker(*camera, local, 1.0f, view ? camera->InverseTransformPoint(view->ViewPosition()) : Vec3(0.0f));
  } else
    spdlog::info("screenshot: no camera for the marker");
}

void ClearBots(Engine& engine) {
  GameObject* root = engine.scenes().FindObject("SceneController");
  auto* controller = root ? root->GetComponent<SceneController>() : nullptr;
  if (controller && controller->gameManager)
    controller->gameManager->KillAllEnemy();
  else
    spdlog::info("screenshot: no game manager to clear the bots of");
}

void DropPlayer(Engine& engine) {
  GameObject* root = engine.scenes().FindObject("SceneController");
  auto* controller = root ? root->GetComponent<SceneController>() : nullptr;
  if (controller && controller->Player)
    controller->Player->SetPosition(Vec3(40.0f, 0.5f, 40.0f)); // over the void, far from every map
  else
    spdlog::info("screenshot: no player to drop");
}

void DropLandmark(Engine& engine) {
  GameObject* root = engine.scenes().FindObject("SceneController");
  auto* controller = root ? root->GetComponent<SceneController>() : nullptr;
  if (controller && controller->Player)
    AddMarker(*root, controller->Player->position() - root->position(), 0.3f, Vec3(0, 1000, 0));
  else
    spdlog::info("screenshot: no player for the landmark");
}

float Radius(const GameObject& combatant) { return 0.5f * combatant.lossyScale().x; }

void SetAgainst(GameObject& mover, const GameObject& still, const Vec3& direction) {
  // Just touching: the next physics step starts the contact, as a bump in play does.
  const float gap = Radius(mover) + Radius(still) - 0.02f;
  mover.SetPosition(still.position() + maths::Normalized(direction) * gap);
  if (auto* body = mover.GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0.0f));
}

// How far the platform reaches from the middle along the ground direction `dir`:
// the last point over its floor (a ray down finds the floor, not a dead volume).
float RimAlong(Scene& scene, const Vec3& dir) {
  auto overFloor = [&](float d) {
    RaycastHit hit;
    return Physics::Raycast(scene, dir * d + Vec3(0.0f, 2.0f, 0.0f), {0, -1, 0}, hit, 10.0f,
                            arena::kMaskGround) &&
           hit.object && hit.object->CompareTag(arena::kTagGround);
  };
  float lo = 0.0f, hi = 30.0f;
  for (int i = 0; i < 30; ++i) (overFloor(0.5f * (lo + hi)) ? lo : hi) = 0.5f * (lo + hi);
  return lo;
}

// Sets up a bump that plays out through the real contact rules: a bot against the
// player's face ("player"), two bots against each other beside the player ("bots"),
// or the player running into a bot at the platform's right-hand rim, which knocks it
// off ("edge"; steer back after it, or the player follows it).
void StageBump(Engine& engine, const std::string& who) {
  GameObject* root = engine.scenes().FindObject("SceneController");
  auto* controller = root ? root->GetComponent<SceneController>() : nullptr;
  GameManager* manager = controller ? controller->gameManager : nullptr;
  GameObject* bots = manager ? manager->enemyParent : nullptr;
  GameObject* player = controller ? controller->Player : nullptr;
  if (!bots || !player || bots->childCount() < 3) {
    spdlog::info("screenshot: no match to stage a bump in");
    return;
  }
  if (who == "player") {
    SetAgainst(*bots->GetChild(0), *player, player->forward());
  } else if (who == "bots") {
    GameObject& a = *bots->GetChild(1);
    a.SetPosition(player->position() + Vec3(2.5f, 0.0f, 1.0f));
    if (auto* body = a.GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0.0f));
    SetAgainst(*bots->GetChild(2), a, Vec3(1.0f, 0.0f, 0.0f));
  } else if (who == "edge" && controller->cameraObj) {
    const Vec3 right = controller->cameraObj->right();
    const Vec3 dir = maths::Normalized(Vec3(right.x, 0.0f, right.z));
    const float rim = RimAlong(*root->scene(), dir);
    GameObject& bot = *bots->GetChild(0);
    bot.SetPosition(dir * (rim - 0.3f) + Vec3(0.0f, 0.5f, 0.0f));
    if (auto* body = bot.GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0.0f));
    player->SetPosition(dir * (rim - 1.35f) + Vec3(0.0f, 0.5f, 0.0f));
    player->SetRotation(maths::LookRotation(dir));
    if (auto* body = player->GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0.0f));
  } else {
    spdlog::warn("screenshot: bump:player, bump:bots or bump:edge, not '{}'", who);
  }
}

// The buttons the last frame drew where a press reaches them, one a line: name, then
// the rectangle's left, top, width and height in the picture's pixels (rows from the top).
void WriteButtons(const sdl::GameWindow& window, const char* file) {
  std::ofstream out(file);
  const gl::UiLayout* layout = window.layout();
  if (!out || !layout) {
    spdlog::warn("screenshot: cannot write the buttons to {}", file);
    return;
  }
  const Vec2 screen = window.drawableSize();
  for (const gl::UiNode& node : layout->nodes()) {
    auto* button = node.object ? node.object->GetComponent<Button>() : nullptr;
    if (!button || node.label || node.alpha <= 0.01f || !button->isActiveAndEnabled() ||
        !button->interactable)
      continue;
    const gl::UiRect& r = node.rect;
    if (r.max.x <= 0 || r.max.y <= 0 || r.min.x >= screen.x || r.min.y >= screen.y) continue;
    out << node.object->name() << ' ' << r.min.x << ' ' << screen.y - r.max.y << ' ' << r.size().x << ' '
        << r.size().y << '\n';
  }
}

// Where a scripted drag holds the mouse, between the actions of a screenshot run.
struct Drag {
  bool held = false;
  Vec2 offset{0, 0};
};

// One scripted action, before the frame it is scheduled at ("shot" waits for the picture).
void PlayAction(Engine& engine, const sdl::GameWindow& window, const Action& a, Drag& drag) {
  const Vec2 center = engine.screenSize() * 0.5f;
  switch (a.kind) {
  case Action::Kind::Toast: // through the device, as the game's own toasts go
    engine.device().ShowToast(a.text);
    break;
  case Action::Kind::Back:
    engine.input().PressBack();
    break;
  case Action::Kind::Click:
    ClickByName(engine, a.text);
    break;
  case Action::Kind::Drag:
    if (drag.held) PushMouse(SDL_MOUSEBUTTONUP, center + drag.offset, window.drawableSize());
    drag = {true, a.offset};
    PushMouse(SDL_MOUSEBUTTONDOWN, center, window.drawableSize());
    PushMouse(SDL_MOUSEMOTION, center + drag.offset, window.drawableSize());
    break;
  case Action::Kind::Tap:
    PushMouse(SDL_MOUSEBUTTONDOWN, a.offset, window.drawableSize());
    PushMouse(SDL_MOUSEBUTTONUP, a.offset, window.drawableSize());
    break;
  case Action::Kind::Resize:
    // As a person drags the window's corner: the window manager's resize event follows.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), static_cast<int>(a.offset.x), static_cast<int>(a.offset.y));
    break;
  case Action::Kind::Release:
    if (drag.held) PushMouse(SDL_MOUSEBUTTONUP, center + drag.offset, window.drawableSize());
    drag.held = false;
    break;
  case Action::Kind::Key:
    PushKey(a.text, true);
    PushKey(a.text, false);
    break;
  case Action::Kind::Hold:
    PushKey(a.text, true);
    break;
  case Action::Kind::Pad:
    PushPadButton(a.text);
    break;
  case Action::Kind::Marker:
    HangMarker(engine, a.point);
    break;
  case Action::Kind::Landmark:
    DropLandmark(engine);
    break;
  case Action::Kind::Win:
    ClearBots(engine);
    break;
  case Action::Kind::Lose:
    DropPlayer(engine);
    break;
  case Action::Kind::Hide:
    if (GameObject* o = engine.scenes().FindObject(a.text))
      o->SetActive(false);
    else
      spdlog::info("screenshot: nothing named '{}' to hide", a.text);
    break;
  case Action::Kind::Bump:
    StageBump(engine, a.text);
    break;
  case Action::Kind::Shot:
    break; // after the frame is drawn
  }
}

// The extra pictures a frame's "shot" actions ask for, beside the screenshot.
void WriteShots(const sdl::GameWindow& window, const std::vector<Action>& actions, int frame,
                const std::filesystem::path& screenshot) {
  for (const Action& a : actions) {
    if (a.frame != frame || a.kind != Action::Kind::Shot) continue;
    const auto extra = screenshot.parent_path() / (a.text + ".png");
    std::string whyNot;
    if (!WriteScreenshot(window, extra, whyNot))
      spdlog::warn("screenshot: {} not written: {}", extra.string(), whyNot);
  }
}

// Renders the asked frames at the fixed frame time, playing the way to the asked scene
// and the scripted actions, and writes the last frame.
int RunScreenshot(sdl::GameWindow& window, Engine& engine, const AppOptions& options, float dt) {
  std::vector<Action> actions = ScenePath(options.screenshotScene, options.screenshotFrames);
  for (const Action& a : ParseScreenshotActions(std::getenv("CATARENA_SCREENSHOT_ACTIONS")))
    actions.push_back(a);
  Drag drag;
  bool saved = false;
  std::string why;
  for (int frame = 0; frame < options.screenshotFrames && !engine.quitRequested(); ++frame) {
    for (const Action& a : actions)
      if (a.frame == frame) PlayAction(engine, window, a, drag);
    engine.Frame(dt);
    WriteShots(window, actions, frame, options.screenshotFile);
    if (frame == options.screenshotFrames - 1) {
      saved = WriteScreenshot(window, options.screenshotFile, why);
      if (const char* file = std::getenv("CATARENA_SCREENSHOT_BUTTONS")) WriteButtons(window, file);
    }
    window.Present();
  }
  window.Detach();
  if (!saved) {
    std::cerr << "catarena: the screenshot was not written"
              << (why.empty() ? std::string() : " (" + why + ")") << "\n";
    return 1;
  }
  std::cout << "catarena: wrote " << options.screenshotFile << "\n";
  return 0;
}

// The played window: measured frame time (or the fixed one) until the game quits.
int RunPlayed(sdl::GameWindow& window, Engine& engine, const AppOptions& options) {
  // A played window opens where the player left it (screenshots keep the fixed size).
  window.RestoreGeometry(engine.store());
  auto last = std::chrono::steady_clock::now();
  while (!engine.quitRequested()) {
    // Time spent minimised is not played: the clock starts again when the window is back.
    if (window.WaitWhileMinimized()) last = std::chrono::steady_clock::now();
    const auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // A fixed frame time is one engine frame each (a seeded run repeats); measured
    // time is caught up in as many frames as it needs (Engine::Advance).
    if (options.fixedDt)
      engine.Frame(std::min(*options.fixedDt, 0.1f));
    else
      engine.Advance(dt);
    window.Present();
  }
  window.SaveGeometry(engine.store());
  window.Detach();
  return 0;
}

// One game on a data folder at a time, refused before a window opens. Whoever started this
// one from the desktop's menu sees no terminal: the window says it too.
bool TakeDataFolder(DataFolderLock& lock, const AppOptions& options, bool screenshot) {
  const std::filesystem::path data =
      options.dataDir.empty() ? DesktopDataFolder() : std::filesystem::path(options.dataDir);
  std::string why;
  if (!Files::Prepare(data, nullptr) || lock.Take(data, why)) return true;
  std::cerr << "catarena: " << why << "\n";
  if (!screenshot) {
    const std::string text = "Catarena is already running with this saved game.\n\nSwitch to the game "
                             "that is open, or close it before starting again.\n\n(data folder: " +
                             data.string() + ")";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kAlreadyRunningTitle, text.c_str(), nullptr);
  }
  return false;
}

} // namespace

int RunWindow(const AppOptions& options) {
  const bool screenshot = options.mode == AppOptions::Mode::Screenshot;
  sdl::GameWindow window;
  std::string why;
  sdl::WindowConfig config;
  config.vsync = !screenshot;
  if (screenshot && !ScreenshotTargetUsable(options.screenshotFile, why)) {
    std::cerr << "catarena: cannot write the screenshot " << options.screenshotFile << ": " << why << "\n";
    return 1;
  }
  DataFolderLock lock;
  if (!TakeDataFolder(lock, options, screenshot)) return 1;
  const uint64_t seed = options.seed.value_or(Random::ClockSeed());
  AppOptions sessionOptions = options;
  if (screenshot && !sessionOptions.fixedDt) sessionOptions.fixedDt = 1.0f / 60.0f;
  art::SetArtCacheFolder(art::DesktopArtCacheFolder()); // generated art read back, not painted again
  // The lobby's music is made on another core while the art goes to the GPU, so its first
  // frame does not wait for it.
  auto music = std::async(std::launch::async, [] { Synth::Music()->pcm(); });
  WindowStart start = StartInWindow(
      window, config, [&](sdl::ToastOverlay& toasts) { return MakeSession(sessionOptions, seed, &toasts); });
  if (!start.windowOpen) {
    why = start.session.error;
    if (screenshot) {
      std::cerr << "catarena: no window (" << why << "), so no screenshot was taken\n";
      return 1;
    }
    std::cout << "catarena: no window (" << why << "), playing a headless demo match instead\n";
    AppOptions sim = options;
    sim.mode = AppOptions::Mode::Sim;
    sim.matches = 1;
    return RunSimulator(sim, DesktopHeadlessServices);
  }
  if (!start.session.engine) {
    std::cerr << "catarena: " << start.session.error << "\n";
    return 1;
  }
  Engine& engine = *start.session.engine;
  return screenshot ? RunScreenshot(window, engine, options, *sessionOptions.fixedDt)
                    : RunPlayed(window, engine, options);
}
