#pragma once
// The desktop window backend: an SDL2 window with an OpenGL 3.3 core context, the
// 3D and UI renderers, the toast overlay and the input translation, attached to an
// Engine through its poll and render hooks. One per process.
#include "platform/gl/GlResources.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/UiLayout.h"
#include "platform/gl/UiRenderer.h"
#include "platform/maths.h"
#include "platform/sdl/WindowGeometry.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
class Engine;
class Store;
class Material;
class Mesh;

namespace gl {
class GlResources;
} // namespace gl

namespace sdl {

class FontAtlas;
class SdlInput;
class ToastOverlay;

struct WindowConfig {
  int width = 1280; // window size in screen units
  int height = 720;
  std::string title = "catarena";
  int msaaSamples = 4; // 0: none
  int shadowMapSize = 2048;
  bool vsync = true;
  bool hidden = false;
  bool allowOffscreen = false; // accept SDL's offscreen video driver (no visible window)
};

struct FrameCost {
  gl::RenderStats scene;
  int uiDrawCalls = 0;
  double renderCpuMs = 0; // CPU time of the render hook (collect, batch, submit)
};

class GameWindow {
public:
  GameWindow();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // False (with the reason) when there is no display or no usable GL 3.3.
  bool Open(const WindowConfig& config, std::string* why);
  // Open in two parts with time between, for a start that must not hold its thread long
  // (a page): the window and its GL context, with the renderers' programs asked for; then,
  // once ShadersReady (or when the caller will wait no longer), the renderers themselves.
  // False (with the reason) as Open. Open is the two back to back.
  bool OpenContext(const WindowConfig& config, std::string* why);
  bool ShadersReady() const;
  bool StartRenderers(const WindowConfig& config, std::string* why);
  void SetSpriteResolver(gl::SpriteResolver resolver);
  // Sends the game's shared art to the GPU now rather than at its first showing.
  void Preload(const std::vector<std::shared_ptr<Material>>& materials,
               const std::vector<std::shared_ptr<Mesh>>& meshes);
  // Draws the next piece of a frame out of sight (the scene's passes one at a time, then
  // the interface), so what a renderer does at the first draw of each state is done
  // before the first frame; the first frame draws over it. False once nothing is left.
  bool WarmNext();

  // Installs the engine's poll and render hooks (and removes them on Detach).
  void Attach(Engine& engine);
  void Detach();

  // Shows the frame drawn by the last render hook.
  void Present();
  // Blocks on events while the app is minimised; returns at once otherwise. True when
  // it waited (the time away is not the game's).
  bool WaitWhileMinimized();
  bool minimized() const;
  // Writes the frame drawn by the last render hook (call before Present).
  bool SaveScreenshot(const std::filesystem::path& file) const;
  // Reads the last drawn frame into RGBA rows, top row first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

  // F11 and Alt+Enter: fullscreen on the desktop's own mode, or back to the window.
  void SetFullscreen(bool fullscreen);
  bool fullscreen() const;
  // The window's rectangle and fullscreen state from the store (fitted to the displays
  // there are now), and back into it. The position kept is the outer corner of the
  // frame the window manager draws, so the window reopens where it was left.
  void RestoreGeometry(Store& store);
  void SaveGeometry(Store& store);

  Vec2 drawableSize() const;
  // The window's size in the units of its events (a page's CSS pixels).
  Vec2 windowSize() const;
  // Where the screen's safe area lies inside the window's edges, in window units (CSS
  // pixels in a page; a desktop window has none): the interface is laid out inside it.
  void SetSafeAreaInsets(const gl::UiInsets& insets) { safeInsets_ = insets; }
  ToastOverlay& toasts() { return *toasts_; }
  const FrameCost& lastFrame() const { return cost_; }
  // The UI renderer (text measuring and fitting for tests and tools); null before Open.
  gl::UiRenderer* ui() { return ui_.get(); }
  // The 3D renderer (a bench's pass probe); null before Open.
  gl::SceneRenderer* sceneRenderer() { return scene_.get(); }
  // The UI's fonts and shaped lines; null before Open.
  FontAtlas* fonts() { return fonts_.get(); }
  // The interface as the last frame laid it out (what a press lands on); null before Open.
  const gl::UiLayout* layout() const { return layout_.get(); }
  // The window's input (pointers, keys, the focused field); null before Attach.
  SdlInput* input() { return input_.get(); }
  // What the context has created so far (programs, meshes, textures): a replay adds none.
  const gl::GpuObjectCounts& gpuObjects() const;
  int msaaSamples() const;
  // SDL's window (the page follows its shown and hidden events); null before Open.
  SDL_Window* sdlWindow() const { return window_; }

private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  Engine* engine_ = nullptr;
  std::unique_ptr<gl::GlResources> resources_;
  std::unique_ptr<FontAtlas> fonts_;
  std::unique_ptr<gl::SceneRenderer> scene_;
  std::unique_ptr<gl::UiRenderer> ui_;
  std::unique_ptr<gl::UiLayout> layout_;
  std::unique_ptr<ToastOverlay> toasts_;
  std::unique_ptr<SdlInput> input_;
  FrameCost cost_;
  gl::UiInsets safeInsets_;
  bool sdlStarted_ = false;
  int frames_ = 0;
  int warmPiece_ = 0; // the next piece WarmNext draws; -1 when all are drawn
  bool padsStarted_ = false;
  WindowRect windowed_; // the frame's corner and the picture's size before fullscreen

  void Poll();
  void Render();
  // Where the window is: the outer corner of its frame (as WindowGeometry keeps it) and
  // the picture's size.
  WindowRect OuterRect() const;
};

} // namespace sdl
