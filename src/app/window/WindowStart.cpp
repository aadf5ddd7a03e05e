/*
 * Runs the window's start as a state machine: each Step call works on the current stage, and its
 * return value tells the caller whether to call again. The order matters because later stages use
 * what earlier ones made: the session takes the open window's toast overlay, the sprite resolver
 * takes the engine's image decoder, and the scene loads into an engine already attached to the
 * window. A failed window, session or renderer stage jumps straight to Done.
 */
#include "app/window/WindowStart.h"

#include "content/Scenes.h"
#include "content/art/SpriteLibrary.h"
#include "platform/engine.h"

#include <utility>

WindowStartSteps::WindowStartSteps(sdl::GameWindow& window, sdl::WindowConfig config,
                                   WindowSessionMaker makeSession, std::function<art::ArtCatalog()> art)
    : window_(window), config_(std::move(config)), makeSession_(std::move(makeSession)),
      makeArt_(std::move(art)) {}

bool WindowStartSteps::PreloadOne() {
  if (nextMaterial_ < art_.materials.size()) {
    window_.Preload({art_.materials[nextMaterial_++]}, {});
    return true;
  }
  if (nextMesh_ < art_.meshes.size()) {
    window_.Preload({}, {art_.meshes[nextMesh_++]});
    return true;
  }
  return false;
}

namespace {

// How long the renderers' step waits for a driver that says its shaders are still
// compiling; then it takes them anyway (waiting there).
constexpr auto kShaderWaitLimit = std::chrono::seconds(2);

} // namespace

bool WindowStartSteps::Step(std::chrono::steady_clock::duration budget) {
  const auto begin = std::chrono::steady_clock::now();
  switch (stage_) {
  case Stage::Window:
    if (!window_.OpenContext(config_, &start_.session.error)) {
      stage_ = Stage::Done;
      return false;
    }
    shadersAsked_ = begin;
    start_.windowOpen = true;
    stage_ = Stage::Session;
    return true;
  case Stage::Session: {
    start_.session = makeSession_(window_.toasts());
    if (!start_.session.engine) {
      stage_ = Stage::Done;
      return false;
    }
    stage_ = Stage::Renderers;
    return true;
  }
  case Stage::Renderers: {
    // Leaves stage_ as it is, so the next call asks again; under StartInWindow's loop this polls
    // without a pause.
    if (!window_.ShadersReady() && begin - shadersAsked_ < kShaderWaitLimit) return true;
    std::string why;
    if (!window_.StartRenderers(config_, &why)) {
      // As a window that did not open: no session either.
      start_.windowOpen = false;
      // Reset before the reason is stored, since the reset clears the error too.
      start_.session = {};
      start_.session.error = why;
      stage_ = Stage::Done;
      return false;
    }
    const ImageDecoder images = start_.session.engine->imageDecoder();
    window_.SetSpriteResolver([images](std::string_view name) { return art::LoadSprite(name, images); });
    art_ = makeArt_();
    stage_ = Stage::Art;
    return true;
  }
  // The clock is read after each piece, so a step can overrun: with an 8 ms budget and 5 ms
  // pieces, two go and it ends near 10 ms.
  case Stage::Art:
    // At least one piece a step, so a step too short for any still moves on.
    while (PreloadOne())
      if (std::chrono::steady_clock::now() - begin >= budget) return true;
    art_ = {};
    stage_ = Stage::Warm;
    return true;
  case Stage::Warm:
    if (!window_.WarmNext()) stage_ = Stage::Scene;
    return true;
  case Stage::Scene: {
    Engine& engine = *start_.session.engine;
    window_.Attach(engine);
    engine.scenes().LoadSceneNow(kBootstrapScene);
    stage_ = Stage::Done;
    return false;
  }
  case Stage::Done:
    return false;
  }
  return false;
}

WindowStart StartInWindow(sdl::GameWindow& window, const sdl::WindowConfig& config,
                          const WindowSessionMaker& makeSession) {
  WindowStartSteps steps(window, config, makeSession);
  // With no real limit on the budget, all the art goes in one step.
  while (steps.Step(std::chrono::steady_clock::duration::max())) {}
  return std::move(steps.result());
}
