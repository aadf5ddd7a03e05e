/*
 * Recycles coroutine frames through per-thread free lists and records when a suspended routine may
 * resume. Creating a routine takes a frame from its size class or the heap; destroying it puts a
 * pooled size back on the list. Both awaiters read the promise's engine pointer, which starts
 * null, so it must be set before the body reaches a co_await.
 */
#include "platform/timing.h"

#include "platform/engine.h"
#include "platform/log.h"

#include <array>
#include <cstdlib>
#include <new>

namespace {
// Free lists of routine frames by size class (64-byte steps up to 2 KiB), one per
// thread since --jobs runs matches on threads.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;
struct FreeNode {
  FreeNode* next;
};
struct FramePool {
  std::array<FreeNode*, kClasses> heads{};
  ~FramePool() {
    for (FreeNode* head : heads)
      while (head) {
        FreeNode* next = head->next;
        std::free(head);
        head = next;
      }
  }
};
thread_local FramePool pool;

// Rounds up: 100 bytes gives class 2, a 128-byte block. Class 32 and above bypass the lists.
std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }
} // namespace

void* RoutineFrame::promise_type::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c < kClasses && pool.heads[c]) {
    FreeNode* node = pool.heads[c];
    pool.heads[c] = node->next;
    return node;
  }
  void* p = std::malloc(c < kClasses ? c * kStep : size);
  if (!p) throw std::bad_alloc();
  return p;
}

void RoutineFrame::promise_type::operator delete(void* p, std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c < kClasses) {
    auto* node = static_cast<FreeNode*>(p);
    node->next = pool.heads[c];
    pool.heads[c] = node;
    return;
  }
  std::free(p);
}

void RoutineFrame::promise_type::unhandled_exception() {
  spdlog::error("routine ended by an exception");
  finished = true;
}

RoutineFrame& RoutineFrame::operator=(RoutineFrame&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

RoutineFrame::~RoutineFrame() {
  if (handle_) handle_.destroy(); // never started
}

void WaitSeconds::await_suspend(RoutineFrame::Handle h) const noexcept {
  auto& p = h.promise();
  p.wakeTime = p.engine->time().time() + static_cast<double>(seconds);
  // Even a zero wait yields until the next frame: at time 4.0 in frame 10, waiting 0.5 s gives
  // wakeTime 4.5 and wakeFrame 11.
  p.wakeFrame = p.engine->time().frameCount() + 1;
}

void NextFrame::await_suspend(RoutineFrame::Handle h) const noexcept {
  auto& p = h.promise();
  p.wakeTime = 0;
  p.wakeFrame = p.engine->time().frameCount() + 1;
}
