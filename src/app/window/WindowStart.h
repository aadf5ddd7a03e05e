#pragma once
// The start both window front ends share (the desktop's WindowRunner, the page's
// WebRunner): the window opened; the platform's session made with the window's toast
// overlay, so the device shows toasts there; sprites resolved (the flags through the
// platform's image decoder); the game's art sent to the GPU; the engine attached; the
// bootstrap scene loaded. Only the session differs between platforms: its services
// (platform.h) and its data folder.
#include "app/SessionConfig.h"
#include "content/art/ArtCatalog.h"
#include "platform/sdl/GameWindow.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace sdl {
class ToastOverlay;
} // namespace sdl

using WindowSessionMaker = std::function<SessionSetup(sdl::ToastOverlay& toasts)>;

struct WindowStart {
  bool windowOpen = false; // false: no window (why in session.error), nothing else was done
  SessionSetup session;    // the engine running in the window, or null (why in session.error)
};

// The same start taken a step at a time, for a front end that must not hold its thread
// (a page's animation frames: each step is a task of its own, and the loader's picture
// stays up meanwhile). The steps and their order are StartInWindow's: the GL context (the
// shaders' compiles asked for), the session, the renderers once the shaders are done (so
// they compile while the session is made), the art, then a frame drawn out of sight, a
// pass a step (GameWindow::WarmNext), so the first frame a player sees does not pay for
// the renderers' first draws, and the scene. The art goes a piece at a time, as many
// pieces per step as fit in the step's time.
class WindowStartSteps {
public:
  // `art` is what the start sends to the GPU (all the shared art unless told otherwise).
  WindowStartSteps(sdl::GameWindow& window, sdl::WindowConfig config, WindowSessionMaker makeSession,
                   std::function<art::ArtCatalog()> art = art::SharedArt);

  // Does the next step, and the art's pieces until `budget` has passed; false once the
  // start is over (done or failed: see result()).
  bool Step(std::chrono::steady_clock::duration budget);
  WindowStart& result() { return start_; }

private:
  enum class Stage { Window, Session, Renderers, Art, Warm, Scene, Done };
  sdl::GameWindow& window_;
  sdl::WindowConfig config_;
  WindowSessionMaker makeSession_;
  std::function<art::ArtCatalog()> makeArt_;
  WindowStart start_;
  Stage stage_ = Stage::Window;
  art::ArtCatalog art_;
  std::size_t nextMaterial_ = 0, nextMesh_ = 0;
  std::chrono::steady_clock::time_point shadersAsked_; // when the context's step began them

  bool PreloadOne(); // false when no piece was left
};

WindowStart StartInWindow(sdl::GameWindow& window, const sdl::WindowConfig& config,
                          const WindowSessionMaker& makeSession);
