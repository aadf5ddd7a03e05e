#include "app/WindowRunner.h"

#include "app/DataFolderLock.h"
#include "app/ScreenshotFile.h"
#include "app/Session.h"
#include "app/Simulator.h"
#include "content/Scenes.h"
#include "content/SimpleMeshes.h"
#include "content/Synth.h"
#include "content/art/ArtCache.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "match/SceneController.h"
#include "platform/desktop_video.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sdl/DataFolder.h"
#include "platform/sdl/DesktopDevice.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/sdl/ToastOverlay.h"
#include "platform/ui.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kAlreadyRunningTitle = "Catarena is already running";

struct Action {
  enum class Kind { Toast, Back, Click, Drag, Release, Marker, Landmark, Key, Hold, Pad, Tap, Resize } kind;
  int frame = 0;
  std::string text;
  Vec2 offset{0, 0};
  Vec3 point{0, 0, 0};
};

std::vector<Action> ParseActions(const char* script) {
  std::vector<Action> out;
  if (!script) return out;
  std::stringstream all(script);
  std::string item;
  while (std::getline(all, item, ';')) {
    const size_t at = item.rfind('@');
    if (at == std::string::npos) continue;
    Action a{Action::Kind::Back, std::atoi(item.c_str() + at + 1), "", {0, 0}, {0, 0, 0}};
    const std::string body = item.substr(0, at);
    const size_t colon = body.find(':');
    const std::string verb = body.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : body.substr(colon + 1);
    if (verb == "toast")
      a.kind = Action::Kind::Toast;
    else if (verb == "back")
      a.kind = Action::Kind::Back;
    else if (verb == "click")
      a.kind = Action::Kind::Click;
    else if (verb == "release")
      a.kind = Action::Kind::Release;
    else if (verb == "key") // a tap of a key by its SDL name ("Return", "Space", "Right")
      a.kind = Action::Kind::Key;
    else if (verb == "hold") // a key pressed and kept down
      a.kind = Action::Kind::Hold;
    else if (verb == "pad") // a gamepad button by its SDL name ("a", "start", "dpright")
      a.kind = Action::Kind::Pad;
    else if (verb == "drag") {
      a.kind = Action::Kind::Drag;
      const size_t comma = arg.find(',');
      a.offset = {static_cast<float>(std::atof(arg.c_str())),
                  comma == std::string::npos ? 0.0f : static_cast<float>(std::atof(arg.c_str() + comma + 1))};
    } else if (verb == "tap" || verb == "resize") {
      a.kind = verb == "tap" ? Action::Kind::Tap : Action::Kind::Resize;
      const size_t comma = arg.find(',');
      a.offset = {static_cast<float>(std::atof(arg.c_str())),
                  comma == std::string::npos ? 0.0f : static_cast<float>(std::atof(arg.c_str() + comma + 1))};
    } else if (verb == "landmark") {
      a.kind = Action::Kind::Landmark;
    } else if (verb == "marker") {
      a.kind = Action::Kind::Marker;
      std::stringstream xyz(arg);
      char comma = ',';
      xyz >> a.point.x >> comma >> a.point.y >> comma >> a.point.z;
    } else {
      spdlog::warn("screenshot: unknown action '{}'", item);
      continue;
    }
    a.text = arg;
    out.push_back(a);
  }
  return out;
}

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

void HangMarker(Engine& engine, const Vec3& local) {
  if (GameObject* camera = engine.scenes().FindObject("Main Camera"))
    AddMarker(*camera, local, 1.0f, Vec3(0.0f));
  else
    spdlog::info("screenshot: no camera for the marker");
}

void DropLandmark(Engine& engine) {
  GameObject* root = engine.scenes().FindObject("SceneController");
  auto* controller = root ? root->GetComponent<SceneController>() : nullptr;
  if (controller && controller->Player)
    AddMarker(*root, controller->Player->position() - root->position(), 0.3f, Vec3(0, 1000, 0));
  else
    spdlog::info("screenshot: no player for the landmark");
}

// Toasts of the recording device (until a desktop device forwards them itself).
class ToastBridge {
public:
  void Forward(Engine& engine, sdl::ToastOverlay& overlay) {
    auto* recording = dynamic_cast<RecordingDevice*>(&engine.device());
    if (!recording) return;
    for (; seen_ < recording->toasts.size(); ++seen_) overlay.Push(recording->toasts[seen_]);
  }

private:
  size_t seen_ = 0;
};

} // namespace

int RunWindow(const AppOptions& options) {
  const bool screenshot = options.mode == AppOptions::Mode::Screenshot;
  sdl::GameWindow window;
  std::string why;
  sdl::WindowConfig config;
  config.vsync = !screenshot;
  if (screenshot) {
    if (!ScreenshotTargetUsable(options.screenshotFile, why)) {
      std::cerr << "catarena: cannot write the screenshot " << options.screenshotFile << ": " << why << "\n";
      return 1;
    }
  }
  // One game on a data folder at a time, refused before a window opens. Whoever started this
  // one from the desktop's menu sees no terminal: the window says it too.
  DataFolderLock lock;
  const std::filesystem::path data =
      options.dataDir.empty() ? DesktopDataFolder() : std::filesystem::path(options.dataDir);
  if (Files::Prepare(data, nullptr) && !lock.Take(data, why)) {
    std::cerr << "catarena: " << why << "\n";
    if (!screenshot) {
      const std::string text = "Catarena is already running with this saved game.\n\nSwitch to the game "
                               "that is open, or close it before starting again.\n\n(data folder: " +
                               data.string() + ")";
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kAlreadyRunningTitle, text.c_str(), nullptr);
    }
    return 1;
  }
  if (!window.Open(config, &why)) {
    if (screenshot) {
      std::cerr << "catarena: no window (" << why << "), so no screenshot was taken\n";
      return 1;
    }
    std::cout << "catarena: no window (" << why << "), playing a headless demo match instead\n";
    AppOptions sim = options;
    sim.mode = AppOptions::Mode::Sim;
    sim.matches = 1;
    return RunSimulator(sim, OpenDesktopVideo);
  }
  SetImageDecoder(DecodeImageFile);                     // flags and other image files, through SDL2_image
  art::SetArtCacheFolder(art::DesktopArtCacheFolder()); // generated art read back, not painted again
  window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name); });
  // The lobby's music is made on another core while the art goes to the GPU, so its first
  // frame does not wait for it.
  auto music = std::async(std::launch::async, [] { Synth::Music()->pcm(); });
  const art::ArtCatalog art = art::SharedArt();
  window.Preload(art.materials, art.meshes);

  const uint64_t seed = options.seed.value_or(Random::ClockSeed());
  AppOptions sessionOptions = options;
  if (screenshot && !sessionOptions.fixedDt) sessionOptions.fixedDt = 1.0f / 60.0f;
  SessionSetup session = MakeSession(sessionOptions, /*headless=*/false, seed);
  if (!session.engine) {
    std::cerr << "catarena: " << session.error << "\n";
    return 1;
  }
  Engine& engine = *session.engine;
  // The desktop device's toasts go to the window's overlay.
  if (auto* desktop = dynamic_cast<DesktopDevice*>(&engine.device()))
    desktop->onToast = [](std::string_view message) { ShowToastOverlay(std::string(message)); };
  window.Attach(engine);
  engine.scenes().LoadSceneNow(kBootstrapScene);
  ToastBridge toasts;

  if (screenshot) {
    const float dt = *sessionOptions.fixedDt;
    std::vector<Action> actions = ScenePath(options.screenshotScene, options.screenshotFrames);
    for (const Action& a : ParseActions(std::getenv("CATARENA_SCREENSHOT_ACTIONS"))) actions.push_back(a);
    bool dragging = false;
    Vec2 dragOffset{0, 0};
    bool saved = false;
    for (int frame = 0; frame < options.screenshotFrames && !engine.quitRequested(); ++frame) {
      const Vec2 center = engine.screenSize() * 0.5f;
      for (const Action& a : actions) {
        if (a.frame != frame) continue;
        switch (a.kind) {
        case Action::Kind::Toast:
          ShowToastOverlay(a.text);
          break;
        case Action::Kind::Back:
          engine.input().PressBack();
          break;
        case Action::Kind::Click:
          ClickByName(engine, a.text);
          break;
        case Action::Kind::Drag:
          if (dragging) PushMouse(SDL_MOUSEBUTTONUP, center + dragOffset, window.drawableSize());
          dragging = true;
          dragOffset = a.offset;
          PushMouse(SDL_MOUSEBUTTONDOWN, center, window.drawableSize());
          PushMouse(SDL_MOUSEMOTION, center + dragOffset, window.drawableSize());
          break;
        case Action::Kind::Tap:
          PushMouse(SDL_MOUSEBUTTONDOWN, a.offset, window.drawableSize());
          PushMouse(SDL_MOUSEBUTTONUP, a.offset, window.drawableSize());
          break;
        case Action::Kind::Resize:
          // As a person drags the window's corner: the window manager's resize event follows.
          SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), static_cast<int>(a.offset.x),
                            static_cast<int>(a.offset.y));
          break;
        case Action::Kind::Release:
          if (dragging) PushMouse(SDL_MOUSEBUTTONUP, center + dragOffset, window.drawableSize());
          dragging = false;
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
        }
      }
      engine.Frame(dt);
      toasts.Forward(engine, window.toasts());
      if (frame == options.screenshotFrames - 1) saved = WriteScreenshot(window, options.screenshotFile, why);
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
    toasts.Forward(engine, window.toasts());
    window.Present();
  }
  window.SaveGeometry(engine.store());
  window.Detach();
  return 0;
}
