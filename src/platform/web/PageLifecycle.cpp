#include "platform/web/PageLifecycle.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/web/PagePlatform.h"

#include <SDL.h>
#include <emscripten.h>

namespace web {
namespace {

PageLifecycle* page = nullptr; // the page's one game, for the page's callbacks below

// Called inside SDL_PushEvent, so at the moment the page's visibility changes, even while
// the main loop stands still (a hidden tab runs no frames).
int WatchWindow(void* self, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_HIDDEN)
    static_cast<PageLifecycle*>(self)->SetHidden(true);
  else if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SHOWN)
    static_cast<PageLifecycle*>(self)->SetHidden(false);
  return 1;
}

} // namespace

PageLifecycle::PageLifecycle(Engine& engine, SDL_Window* window, std::function<void()> resumed)
    : engine_(engine), resumed_(std::move(resumed)) {
  page = this;
  SDL_AddEventWatch(WatchWindow, this);
  // A page opened in a background tab starts paused. SDL's window starts shown, and SDL drops
  // a shown event for a window it thinks shown: hide it, so the page's first showing is heard.
  if (catarena_page_start() != 0) {
    if (window)
      SDL_HideWindow(window);
    else
      SetHidden(true);
  }
}

PageLifecycle::~PageLifecycle() {
  SDL_DelEventWatch(WatchWindow, this);
  if (page == this) page = nullptr;
}

void PageLifecycle::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  const bool wasPaused = engine_.paused();
  hidden_ = hidden;
  spdlog::info("page: {}", hidden ? "hidden; the game pauses" : "shown");
  if (hidden) {
    catarena_page_audio(0);
    catarena_storage_copy(); // a hidden tab may be discarded without another word
  } else {
    catarena_page_audio(1);
  }
  Apply(wasPaused);
}

void PageLifecycle::SetCovered(bool covered) {
  if (covered == covered_) return;
  const bool wasPaused = engine_.paused();
  covered_ = covered;
  spdlog::info("page: {}", covered ? "the game is covered; it pauses" : "the game is uncovered");
  Apply(wasPaused);
}

void PageLifecycle::Apply(bool wasPaused) {
  engine_.SetPaused(PauseReason::PageHidden, hidden_);
  engine_.SetPaused(PauseReason::PageCovered, covered_);
  const bool paused = engine_.paused();
  if (paused == wasPaused) return;
  if (paused) {
    emscripten_pause_main_loop();
    return;
  }
  if (resumed_) resumed_();
  emscripten_resume_main_loop();
}

void PageLifecycle::PressBack() {
  if (!engine_.paused()) engine_.input().PressBack();
}

void PageLifecycle::SetOnline(bool online) {
  spdlog::info("page: the browser is {}", online ? "online" : "offline");
}

void PageLifecycle::AfterFrame() {
  if (left_ || !engine_.quitRequested()) return;
  left_ = true;
  catarena_page_leave();
}

} // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void catarena_page_back() {
  if (web::page) web::page->PressBack();
}

extern "C" EMSCRIPTEN_KEEPALIVE void catarena_page_online(int online) {
  if (web::page) web::page->SetOnline(online != 0);
}

// index.html's cover: 1 while it covers the game (a phone held upright), 0 after.
extern "C" EMSCRIPTEN_KEEPALIVE void catarena_page_pause(int covered) {
  if (web::page) web::page->SetCovered(covered != 0);
}
