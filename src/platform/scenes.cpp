/*
 * Keeps the registry of scene builders and the list of loaded scenes, and queues requests so that
 * scenes are swapped at the end of a frame. LoadScene and UnloadSceneAsync check the index and
 * append to one queue, which CompletePending drains in order. LoadSceneNow does the actual
 * building, for queued and immediate loads alike. Replaced scenes stay in the list, marked as
 * unloading, until DestroyUnloading removes them.
 */
#include "platform/scenes.h"

#include "platform/engine.h"
#include "platform/log.h"

#include <algorithm>

SceneManager::~SceneManager() = default;

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  // Registering an index again replaces its earlier entry.
  registry_[buildIndex] = Entry{std::move(name), std::move(builder)};
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  if (!registry_.count(buildIndex)) {
    spdlog::error("scenes: no scene with build index {}", buildIndex);
    return false;
  }
  pending_.push_back({Pending::Kind::Load, buildIndex, mode});
  return true;
}

Scene* SceneManager::LoadSceneNow(int buildIndex, LoadSceneMode mode) {
  auto it = registry_.find(buildIndex);
  if (it == registry_.end()) {
    spdlog::error("scenes: no scene with build index {}", buildIndex);
    return nullptr;
  }
  // Runs before the new scene joins the list, so only the older ones are deactivated.
  if (mode == LoadSceneMode::Single)
    for (auto& s : scenes_) s->Deactivate();
  auto scene = std::make_unique<Scene>(engine_, buildIndex, it->second.name);
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  // Built asleep: no callback runs until the whole tree exists.
  it->second.builder(*raw);
  raw->Awake();
  spdlog::debug("scenes: loaded '{}' ({})", raw->name(), buildIndex);
  return raw;
}

bool SceneManager::UnloadSceneAsync(int buildIndex) {
  if (!GetSceneByBuildIndex(buildIndex)) {
    spdlog::warn("scenes: no loaded scene with build index {} to unload", buildIndex);
    return false;
  }
  pending_.push_back({Pending::Kind::Unload, buildIndex, LoadSceneMode::Additive});
  return true;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  for (const auto& s : scenes_)
    if (s->buildIndex() == buildIndex && !s->unloading()) return s.get();
  return nullptr;
}

GameObject* SceneManager::FindObject(std::string_view name) const {
  for (const auto& s : scenes_) {
    if (s->unloading()) continue;
    if (auto* o = s->Find(name)) return o;
  }
  return nullptr;
}

void SceneManager::CompletePending() {
  // Loads may queue more work; it waits for the next frame.
  if (!pending_.empty()) {
    // Callbacks run below may append to the queue, which would invalidate a loop over it.
    auto work = std::move(pending_);
    pending_.clear();
    for (const auto& p : work) {
      if (p.kind == Pending::Kind::Unload) {
        // Looked up again because earlier work may have removed it: of two unloads of index 3 with
        // one such scene loaded, the second finds null.
        if (Scene* s = GetSceneByBuildIndex(p.buildIndex)) {
          s->Deactivate();
          spdlog::debug("scenes: unloaded '{}' ({})", s->name(), p.buildIndex);
        }
        DestroyUnloading();
      } else {
        LoadSceneNow(p.buildIndex, p.mode);
      }
    }
  }
  // Needed even with an empty queue, since LoadSceneNow may have replaced scenes during the frame.
  DestroyUnloading();
}

void SceneManager::DestroyUnloading() {
  // Two passes: every OnDestroy runs before any of these scenes is freed.
  for (auto& s : scenes_) {
    if (!s->unloading()) continue;
    for (int r = 0; r < s->rootCount(); ++r) {
      std::vector<Component*> all;
      s->root(r)->GetComponentsInChildren<Component>(all, /*includeInactive=*/true);
      for (Component* c : all) c->NotifyDestroyed();
    }
  }
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [](auto& s) { return s->unloading(); }),
                scenes_.end());
}

void SceneManager::UnloadAll() {
  for (auto& s : scenes_) s->Deactivate();
  DestroyUnloading();
  // Cleared last, which also drops requests queued by callbacks during the teardown.
  pending_.clear();
}
