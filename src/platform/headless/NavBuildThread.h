#pragma once
// The build service of a platform with threads of its own (the desktop, Android):
// navigation meshes build on one thread beside the main thread, one request after
// another in the order they came. The thread starts with the service and is joined
// when it goes, so requests allocate nothing on the main thread (the queue keeps its
// room). One service per engine: a process that forks (the simulator's workers)
// makes its engines, and their threads, after the fork.
#include "platform/navmesh_build.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class NavBuildThread : public NavBuildService {
public:
  NavBuildThread();
  ~NavBuildThread() override;
  NavBuildThread(const NavBuildThread&) = delete;
  NavBuildThread& operator=(const NavBuildThread&) = delete;

  bool Start(NavBuildRequest& request) override;
  bool Finished(NavBuildRequest& request) override;
  bool Finish(NavBuildRequest& request) override;
  void Drop(NavBuildRequest& request) override;

  // Requests built on the thread so far (diagnostics and tests).
  int builds() const;

private:
  void Loop();

  // A request's ticket while the service holds it.
  static constexpr int kHeld = 1;

  mutable std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<NavBuildRequest*> queue_; // waiting, oldest first
  int builds_ = 0;
  bool quit_ = false;
  std::thread thread_; // last: starts once the rest is ready
};
