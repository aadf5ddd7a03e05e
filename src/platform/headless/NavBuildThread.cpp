#include "platform/headless/NavBuildThread.h"

#include <algorithm>

NavBuildThread::NavBuildThread() {
  queue_.reserve(8);
  thread_ = std::thread([this] { Loop(); });
}

NavBuildThread::~NavBuildThread() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool NavBuildThread::Start(NavBuildRequest& request) {
  {
    std::lock_guard lock(mutex_);
    request.ticket = kHeld;
    queue_.push_back(&request);
  }
  wake_.notify_all();
  return true;
}

bool NavBuildThread::Finished(NavBuildRequest& request) {
  std::lock_guard lock(mutex_);
  return request.ticket != kHeld;
}

bool NavBuildThread::Finish(NavBuildRequest& request) {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return request.ticket != kHeld; });
  return true;
}

void NavBuildThread::Drop(NavBuildRequest& request) {
  std::unique_lock lock(mutex_);
  // Not begun: it leaves the queue. Under way: the build ends first (Recast cannot be
  // stopped halfway), and its result goes with the request.
  if (auto it = std::find(queue_.begin(), queue_.end(), &request); it != queue_.end()) {
    queue_.erase(it);
    request.ticket = 0;
    return;
  }
  finished_.wait(lock, [&] { return request.ticket != kHeld; });
}

int NavBuildThread::builds() const {
  std::lock_guard lock(mutex_);
  return builds_;
}

void NavBuildThread::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    NavBuildRequest* request = queue_.front();
    queue_.erase(queue_.begin());
    lock.unlock();
    request->Build(); // the request alone: the main thread leaves it be until Finish
    lock.lock();
    request->ticket = 0;
    ++builds_;
    finished_.notify_all();
  }
}
