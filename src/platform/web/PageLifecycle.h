#pragma once
// The page's life as the game sees it. Two of the app's reasons to pause are the page's: the
// tab hidden (SDL's own shown and hidden window events, which its emscripten backend sends
// from the page's visibilitychange) and the page covering the game (index.html's "turn your
// phone" card). Each sets its own reason with the engine, the one owner of "paused"; while
// any reason holds, the main loop stands still, and the time it stood is not game time.
// A hidden tab also suspends Web Audio and copies the saved game to IndexedDB.
// The browser's back presses the game's back key; once the game quits, the page leaves
// (PagePlatform.h). Nothing here blocks: the page's thread is the browser's.
#include <functional>

class Engine;
struct SDL_Window;

namespace web {

class PageLifecycle {
public:
  // `resumed` runs before the first frame after the app runs again (the runner restarts its
  // frame clock there). One per page; it must live as long as the page. `window` is SDL's.
  PageLifecycle(Engine& engine, SDL_Window* window, std::function<void()> resumed);
  ~PageLifecycle();
  PageLifecycle(const PageLifecycle&) = delete;
  PageLifecycle& operator=(const PageLifecycle&) = delete;

  void SetHidden(bool hidden);
  void SetCovered(bool covered);
  void PressBack();
  void SetOnline(bool online);
  // After each frame: once the game has quit, the page leaves.
  void AfterFrame();

  bool hidden() const { return hidden_; }
  bool covered() const { return covered_; }

private:
  Engine& engine_;
  std::function<void()> resumed_;
  bool hidden_ = false;
  bool covered_ = false;
  bool left_ = false;

  // Both reasons to the engine; the main loop stops and starts with paused().
  void Apply(bool wasPaused);
};

} // namespace web
