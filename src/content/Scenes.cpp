/*
 * Ties each scene index and name to the function that builds that scene.
 */
#include "content/Scenes.h"

#include "content/BootstrapScene.h"
#include "content/GameScene.h"
#include "platform/scenes.h"

void RegisterScenes(SceneManager& scenes) {
  scenes.Register(kBootstrapScene, "Bootstrap", BuildBootstrapScene);
  scenes.Register(kGameScene, "Game", BuildGameScene);
}
