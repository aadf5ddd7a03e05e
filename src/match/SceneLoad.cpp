#include "match/SceneLoad.h"

#include "platform/engine.h"

void SceneLoad::OnCreate() {
  if (!loadScene) return;
  // Added beside the bootstrap scene, whose objects live for the whole process.
  engine().scenes().LoadScene(indexScene, LoadSceneMode::Additive);
}
