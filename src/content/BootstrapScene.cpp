#include "content/BootstrapScene.h"

#include "platform/scene.h"

void BuildBootstrapScene(Scene& scene) {
  scene.CreateRoot("SceneLoad");
  scene.CreateRoot("AdsManager");
  scene.CreateRoot("RateMeNow");
  scene.CreateRoot("StreamPrefab");
  scene.CreateRoot("Notification");
}
