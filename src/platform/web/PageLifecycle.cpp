#include "platform/web/PageLifecycle.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

#include <emscripten.h>

namespace web {
namespace {

PageLifecycle* page = nullptr; // the page's one game, for index.html's listeners

} // namespace

PageLifecycle::PageLifecycle(Engine& engine, std::function<void()> resumed)
    : engine_(engine), resumed_(std::move(resumed)) {
  page = this;
  // A page opened in a background tab starts paused.
  EM_ASM({
    if (Module.catarenaPageReady) Module.catarenaPageReady();
  });
}

PageLifecycle::~PageLifecycle() {
  if (page == this) page = nullptr;
}

void PageLifecycle::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  spdlog::info("page: {}", hidden ? "hidden; the game pauses" : "shown; the game resumes");
  if (hidden) {
    emscripten_pause_main_loop();
    engine_.PauseApp(true);
    EM_ASM({
      const audio = Module.SDL2 && Module.SDL2.audioContext;
      if (audio && audio.state == "running") audio.suspend();
    });
    return;
  }
  EM_ASM({
    // Before the first gesture the browser keeps it suspended; the gesture listener resumes it.
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state == "suspended" && Module.catarenaGestured) audio.resume();
  });
  engine_.PauseApp(false);
  if (resumed_) resumed_();
  emscripten_resume_main_loop();
}

void PageLifecycle::PressBack() {
  if (!hidden_) engine_.input().PressBack();
}

void PageLifecycle::SetOnline(bool online) {
  spdlog::info("page: the browser is {}", online ? "online" : "offline");
}

} // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void catarena_page_hidden(int hidden) {
  if (web::page) web::page->SetHidden(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void catarena_page_back() {
  if (web::page) web::page->PressBack();
}

extern "C" EMSCRIPTEN_KEEPALIVE void catarena_page_online(int online) {
  if (web::page) web::page->SetOnline(online != 0);
}
