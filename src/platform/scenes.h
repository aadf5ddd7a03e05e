#pragma once
// Scenes registered by build index, each with a builder that fills a fresh Scene.
// Loads replace every loaded scene or add to them; LoadScene completes at the end
// of the current frame (after rendering), LoadSceneNow at once. Unloads are always
// deferred to the end of the frame; an unloading scene is deactivated at once.
// Pending operations complete in the order they were asked for.
#include "platform/scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Engine& engine) : engine_(engine) {}
  ~SceneManager();

  void Register(int buildIndex, std::string name, Builder builder);

  // Completes at the end of the frame. Returns false (and logs) for an unknown index.
  bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Builds and wakes the scene now; replaced scenes are deactivated now and
  // destroyed at the end of the frame. Returns the scene, or null.
  Scene* LoadSceneNow(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads the first loaded scene with this index at the end of the frame.
  bool UnloadSceneAsync(int buildIndex);

  // Loaded scenes, including those being unloaded this frame.
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  Scene* GetSceneAt(int i) const { return scenes_[static_cast<size_t>(i)].get(); }
  Scene* GetSceneByBuildIndex(int buildIndex) const; // first loaded, not unloading

  // Assets are generated once and shared for the whole process, so nothing is ever
  // unreferenced: this is a no-op kept for the game's calls and counted for tests.
  void UnloadUnusedAssets() { ++unusedAssetReleases_; }
  int unusedAssetReleases() const { return unusedAssetReleases_; }

  // First active object with this name across loaded scenes.
  GameObject* FindObject(std::string_view name) const;

  // Runs the pending loads and unloads; the engine calls it at the end of a frame.
  void CompletePending();
  // Destroys every scene now (engine shutdown).
  void UnloadAll();

private:
  struct Entry {
    std::string name;
    Builder builder;
  };
  struct Pending {
    enum class Kind { Load, Unload } kind;
    int buildIndex;
    LoadSceneMode mode;
  };
  Engine& engine_;
  std::map<int, Entry> registry_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<Pending> pending_;
  int unusedAssetReleases_ = 0;

  void DestroyUnloading();
};
