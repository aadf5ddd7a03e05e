#pragma once
// The game's start in a test's own window, as the window front ends do it: a window
// without vsync, the sprites resolved through the files' image decoder (the flags),
// the shared art sent to the GPU, then an engine attached with the bootstrap scene
// loaded. The steps stay apart so a test can keep one window across several engines.
#include "content/Scenes.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "platform/engine.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

// Opens `window` without vsync (hidden: for a test that needs only its GL context);
// a failure says why.
inline ::testing::AssertionResult OpenWindow(sdl::GameWindow& window, bool hidden = false) {
  sdl::WindowConfig config;
  config.vsync = false;
  config.hidden = hidden;
  std::string why;
  if (!window.Open(config, &why)) return ::testing::AssertionFailure() << "no window: " << why;
  return ::testing::AssertionSuccess();
}

// A window without vsync, or null (the reason is a test failure).
inline std::unique_ptr<sdl::GameWindow> OpenTestWindow() {
  auto window = std::make_unique<sdl::GameWindow>();
  if (const auto opened = OpenWindow(*window); !opened) {
    ADD_FAILURE() << opened.message();
    return nullptr;
  }
  return window;
}

// The sprites resolved as the game's window reads them, and the shared art sent.
inline void SendGameArt(sdl::GameWindow& window) {
  window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name, DecodeImageFile); });
  const art::ArtCatalog art = art::SharedArt();
  window.Preload(art.materials, art.meshes);
}

// `engine` drawn in `window`, its scenes registered and the bootstrap scene loaded.
inline void BootInWindow(sdl::GameWindow& window, Engine& engine) {
  RegisterScenes(engine.scenes());
  window.Attach(engine);
  engine.scenes().LoadSceneNow(kBootstrapScene);
}

} // namespace testsupport
