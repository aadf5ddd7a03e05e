#include "platform/sdl/GameWindow.h"

#include "platform/engine.h"
#include "platform/gl/GlResources.h"
#include "platform/gl/UiLayout.h"
#include "platform/log.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/ToastOverlay.h"
#include "platform/sdl/WindowGeometry.h"
#include "platform/store.h"
#include "platform/ui.h"

#include "platform/gl/GlApi.h"
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstring>

namespace sdl {

GameWindow::GameWindow() = default;

GameWindow::~GameWindow() {
  Detach();
  input_.reset();
  if (context_) {
    // GL objects go while their context is current.
    ui_.reset();
    scene_.reset();
    resources_.reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (window_) SDL_DestroyWindow(window_);
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {

// The context the renderers are written for: OpenGL 3.3 core on the desktop, WebGL 2
// in the page, double-buffered with a 24-bit depth buffer.
void SetContextAttributes([[maybe_unused]] const WindowConfig& config) { // read in the page
#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  // The canvas does its own multisampling: WebGL cannot blit a multisampled buffer
  // into a default framebuffer of another format, which the desktop resolve does.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, config.msaaSamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, config.msaaSamples);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

} // namespace

bool GameWindow::Open(const WindowConfig& config, std::string* why) {
  return OpenContext(config, why) && StartRenderers(config, why);
}

bool GameWindow::OpenContext(const WindowConfig& config, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("no display: ") + SDL_GetError());
  sdlStarted_ = true;
  // Gamepads are welcome but not needed: they arrive as hot-plug events.
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!padsStarted_) spdlog::info("window: no gamepads ({})", SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driverName = driver ? driver : "";
  if (!config.allowOffscreen && (driverName == "offscreen" || driverName == "dummy"))
    return fail("no display (SDL video driver '" + driverName + "')");
  SetContextAttributes(config);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             config.width, config.height, flags);
  if (!window_) return fail(std::string("no window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, 320, 180);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return fail(std::string("no OpenGL context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
#ifndef __EMSCRIPTEN__
  if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is not available");
#endif
  if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  spdlog::info("window: {} video, OpenGL {} on {}", driverName,
               reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  // The programs' compiles start now and are waited on only in StartRenderers: a browser's
  // GPU process (or a driver's threads) compiles them meanwhile.
  resources_ = std::make_unique<gl::GlResources>();
  resources_->BeginPrograms();
  // The session's device shows its toasts here before the renderers are up.
  toasts_ = std::make_unique<ToastOverlay>();
  return true;
}

bool GameWindow::ShadersReady() const { return !resources_ || resources_->ProgramsReady(); }

bool GameWindow::StartRenderers(const WindowConfig& config, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!resources_) return fail("no GL context");
  fonts_ = std::make_unique<FontAtlas>();
  if (!fonts_->Init()) spdlog::warn("window: drawing without text");
  scene_ = std::make_unique<gl::SceneRenderer>(*resources_);
#ifdef __EMSCRIPTEN__
  const int rendererSamples = 0; // the canvas multisamples
#else
  const int rendererSamples = config.msaaSamples;
#endif
  if (!scene_->Init(rendererSamples, config.shadowMapSize)) return fail("the 3D shaders do not compile");
  ui_ = std::make_unique<gl::UiRenderer>(*resources_, *fonts_);
  if (!ui_->Init()) return fail("the UI shaders do not compile");
  layout_ = std::make_unique<gl::UiLayout>();
  // Name plates narrow to their names as the renderer will draw them.
  layout_->SetLineMeasure([ui = ui_.get()](const std::string& text, int pixelSize, bool bold) {
    return ui->MeasureLine(text, pixelSize, bold);
  });
  // Stage views draw their 3D stages in the middle of the interface, at the size of
  // the picture being drawn.
  ui_->SetStageDrawer([this](const StageView& view, const gl::UiRect& rect) {
    const Vec2 size = drawableSize();
    scene_->RenderStage(view, rect.min, rect.max, static_cast<int>(size.x), static_cast<int>(size.y),
                        cost_.scene);
  });
  return true;
}

void GameWindow::SetSpriteResolver(gl::SpriteResolver resolver) {
  if (ui_) ui_->SetSpriteResolver(std::move(resolver));
}

void GameWindow::Preload(const std::vector<std::shared_ptr<Material>>& materials,
                         const std::vector<std::shared_ptr<Mesh>>& meshes) {
  if (scene_) scene_->Preload(materials, meshes);
}

bool GameWindow::WarmNext() {
  if (!scene_ || !ui_ || warmPiece_ < 0) return false;
  const Vec2 size = drawableSize();
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  if (scene_->Warm(warmPiece_, w, h)) {
    ++warmPiece_;
    return true;
  }
  ui_->Warm(size);
  glViewport(0, 0, w, h);
  warmPiece_ = -1;
  return false;
}

void GameWindow::Attach(Engine& engine) {
  engine_ = &engine;
  input_ = std::make_unique<SdlInput>(engine);
  engine.SetScreenSize(drawableSize());
  engine.pollHook = [this] { Poll(); };
  engine.renderHook = [this] { Render(); };
  engine.pauseHook = [this](bool paused) {
    if (paused) input_->LetGo();
  };
}

void GameWindow::Detach() {
  if (!engine_) return;
  engine_->pollHook = nullptr;
  engine_->renderHook = nullptr;
  engine_->pauseHook = nullptr;
  engine_ = nullptr;
}

Vec2 GameWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 GameWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

bool GameWindow::minimized() const { return input_ && input_->minimized(); }
const gl::GpuObjectCounts& GameWindow::gpuObjects() const {
  static const gl::GpuObjectCounts none;
  return resources_ ? resources_->counts() : none;
}
int GameWindow::msaaSamples() const { return scene_ ? scene_->msaaSamples() : 0; }

void GameWindow::Poll() {
  if (!engine_) return;
  const Vec2 win = windowSize(), drawable = drawableSize();
  SDL_Event e;
  while (SDL_PollEvent(&e)) input_->OnEvent(e, *layout_, win, drawable);
  input_->EndPoll();
  if (input_->TakeFullscreenToggle()) SetFullscreen(!fullscreen());
  engine_->SetScreenSize(drawable);
}

bool GameWindow::WaitWhileMinimized() {
  if (!engine_) return false;
  SDL_Event e;
  bool waited = false;
  while (input_->minimized() && !engine_->quitRequested()) {
    waited = true;
    if (SDL_WaitEventTimeout(&e, 200)) input_->OnEvent(e, *layout_, windowSize(), drawableSize());
  }
  return waited;
}

void GameWindow::Render() {
  if (!engine_) return;
  const auto start = std::chrono::steady_clock::now();
  const Vec2 size = drawableSize();
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  // The interface first: the scene leaves the stages its stage views show to them.
  const Vec2 win = windowSize();
  const Vec2 k{win.x > 0 ? size.x / win.x : 1.0f, win.y > 0 ? size.y / win.y : 1.0f};
  layout_->Build(
      *engine_, size,
      {safeInsets_.left * k.x, safeInsets_.top * k.y, safeInsets_.right * k.x, safeInsets_.bottom * k.y});
  scene_->Render(*engine_, w, h, cost_.scene, &layout_->stages());
  layout_->MarkFocus(input_->focusedButton(*layout_, size));
  const double now = engine_->time().unscaledTime();
  toasts_->Update(now);
  gl::RenderStats ui;
  glViewport(0, 0, w, h);
  ui_->Render(*layout_, size, now, toasts_.get(), ui);
  cost_.uiDrawCalls = ui.drawCalls;
  cost_.renderCpuMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (++frames_ % 600 == 0) resources_->Sweep();
}

namespace {
// The frame a window manager draws around the picture (title bar, borders). SDL learns
// its size a while after the window is shown and reads 0 until then (and where there is
// no frame).
struct Frame {
  int top = 0, left = 0;
};
Frame FrameOf(SDL_Window* window) {
  Frame f;
  if (SDL_GetWindowBordersSize(window, &f.top, &f.left, nullptr, nullptr) != 0) f = {};
  return f;
}
} // namespace

WindowRect GameWindow::OuterRect() const {
  WindowRect r;
  SDL_GetWindowPosition(window_, &r.x, &r.y);
  SDL_GetWindowSize(window_, &r.w, &r.h);
  const Frame f = FrameOf(window_);
  r.x -= f.left;
  r.y -= f.top;
  return r;
}

bool GameWindow::fullscreen() const {
  return window_ &&
         (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void GameWindow::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen()) return;
  if (on) windowed_ = OuterRect();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    spdlog::warn("window: fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
}

void GameWindow::RestoreGeometry(Store& store) {
  if (!window_) return;
  const std::optional<WindowGeometry> saved = ParseWindowGeometry(store.GetString(kWindowGeometryKey));
  if (!saved) return;
  std::vector<WindowRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  int minW = 0, minH = 0;
  SDL_GetWindowMinimumSize(window_, &minW, &minH);
  const std::optional<WindowRect> fit = FitToDisplays(saved->rect(), displays, minW, minH);
  if (!fit) return;
  SetFullscreen(false);
  SDL_SetWindowSize(window_, fit->w, fit->h);
  // The saved corner is the frame's. SDL places the picture, less the frame it knows
  // of; while it knows none yet (just after the window came up), the window manager
  // puts the frame's corner where it is asked. Either way the frame lands on the
  // saved corner, whenever the frame's size becomes known.
  const Frame f = FrameOf(window_);
  SDL_SetWindowPosition(window_, fit->x + f.left, fit->y + f.top);
  if (saved->fullscreen) SetFullscreen(true);
  windowed_ = *fit;
}

void GameWindow::SaveGeometry(Store& store) {
  if (!window_) return;
  WindowGeometry g;
  g.fullscreen = fullscreen();
  const WindowRect r = g.fullscreen ? windowed_ : OuterRect();
  g.x = r.x;
  g.y = r.y;
  g.width = r.w;
  g.height = r.h;
  if (g.width <= 0 || g.height <= 0) return;
  const std::string text = WriteWindowGeometry(g);
  if (store.GetString(kWindowGeometryKey) != text) store.SetString(kWindowGeometryKey, text);
}

void GameWindow::Present() { SDL_GL_SwapWindow(window_); }

bool GameWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  const Vec2 size = drawableSize();
  width = static_cast<int>(size.x);
  height = static_cast<int>(size.y);
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(width) * 4u;
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool GameWindow::SaveScreenshot(const std::filesystem::path& file) const {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  if (!ok) spdlog::error("window: cannot write {}: {}", file.string(), IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

} // namespace sdl
