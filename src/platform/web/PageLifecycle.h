#pragma once
// The page's life as the game sees it, from index.html's listeners: a hidden tab pauses the
// app (the main loop stops, behaviours hear OnAppPause, Web Audio is suspended) and a shown
// one resumes it without counting the hidden time; the browser's back gesture presses the
// game's back key; going on- or offline is logged (the device reads navigator.onLine when
// asked). Nothing here blocks: the page's thread is the browser's.
#include <functional>

class Engine;

namespace web {

class PageLifecycle {
public:
  // `resumed` runs before the first frame after the page is shown again (the runner restarts
  // its frame clock there). One per page; it must live as long as the page.
  PageLifecycle(Engine& engine, std::function<void()> resumed);
  ~PageLifecycle();
  PageLifecycle(const PageLifecycle&) = delete;
  PageLifecycle& operator=(const PageLifecycle&) = delete;

  void SetHidden(bool hidden);
  void PressBack();
  void SetOnline(bool online);

  bool hidden() const { return hidden_; }

private:
  Engine& engine_;
  std::function<void()> resumed_;
  bool hidden_ = false;
};

} // namespace web
