#include "app/WindowRunner.h"

#include "app/Session.h"
#include "app/Simulator.h"
#include "content/Scenes.h"
#include "content/art/SpriteLibrary.h"
#include "platform/desktop_video.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/sdl/DesktopDevice.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/sdl/ToastOverlay.h"
#include "platform/ui.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Action {
  enum class Kind { Toast, Back, Click, Drag, Release } kind;
  int frame = 0;
  std::string text;
  Vec2 offset{0, 0};
};

std::vector<Action> ParseActions(const char* script) {
  std::vector<Action> out;
  if (!script) return out;
  std::stringstream all(script);
  std::string item;
  while (std::getline(all, item, ';')) {
    const size_t at = item.rfind('@');
    if (at == std::string::npos) continue;
    Action a{Action::Kind::Back, std::atoi(item.c_str() + at + 1), "", {0, 0}};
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
    else if (verb == "drag") {
      a.kind = Action::Kind::Drag;
      const size_t comma = arg.find(',');
      a.offset = {static_cast<float>(std::atof(arg.c_str())),
                  comma == std::string::npos ? 0.0f : static_cast<float>(std::atof(arg.c_str() + comma + 1))};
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
    path.push_back({K::Click, 10, "BtnStart", {}});
    path.push_back({K::Click, 20, "BtnCloseGuide", {}});
  }
  if (scene == "shop") path.push_back({K::Click, 10, "BtnShop", {}});
  if (scene == "end") {
    // Run the player off the platform along a diagonal: the shortest way out of
    // every map shape (the cross's arms are long, its corners near).
    path.push_back({K::Drag, 90, "", {212, 212}});
    path.push_back({K::Release, std::max(91, frames - 20), "", {}});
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
  if (!window.Open(config, &why)) {
    std::cout << "catarena: no window (" << why << "), playing a headless demo match instead\n";
    if (screenshot) return 1;
    AppOptions sim = options;
    sim.mode = AppOptions::Mode::Sim;
    sim.matches = 1;
    return RunSimulator(sim, OpenDesktopVideo);
  }
  SetImageDecoder(DecodeImageFile); // flags and other image files, through SDL2_image
  window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name); });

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
          dragging = true;
          dragOffset = a.offset;
          break;
        case Action::Kind::Release:
          if (dragging) engine.input().EndDrag();
          dragging = false;
          break;
        }
      }
      if (dragging) engine.input().Drag(center + dragOffset, center);
      engine.Frame(dt);
      toasts.Forward(engine, window.toasts());
      if (frame == options.screenshotFrames - 1) saved = window.SaveScreenshot(options.screenshotFile);
      window.Present();
    }
    window.Detach();
    if (!saved) {
      std::cerr << "catarena: the screenshot was not written\n";
      return 1;
    }
    std::cout << "catarena: wrote " << options.screenshotFile << "\n";
    return 0;
  }

  auto last = std::chrono::steady_clock::now();
  while (!engine.quitRequested()) {
    window.WaitWhileMinimized();
    const auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (options.fixedDt) dt = *options.fixedDt;
    engine.Frame(std::min(dt, 0.1f));
    toasts.Forward(engine, window.toasts());
    window.Present();
  }
  window.Detach();
  return 0;
}
