#include "content/GameScene.h"

#include "platform/scene.h"

void BuildGameScene(Scene& scene) { scene.CreateRoot("SceneController"); }
