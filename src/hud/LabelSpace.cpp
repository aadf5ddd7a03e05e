#include "hud/LabelSpace.h"

#include "platform/render.h"
#include "platform/scene.h"

namespace labels {

Camera* FindCamera(const Scene& scene) {
  // The scene may hold other cameras (the shop's preview): the main one wins.
  if (GameObject* main = scene.Find(kMainCamera))
    if (auto* camera = main->GetComponent<Camera>()) return camera;
  for (bool includeInactive : {false, true})
    for (int i = 0; i < scene.rootCount(); ++i)
      if (auto* camera = scene.root(i)->GetComponentInChildren<Camera>(includeInactive)) return camera;
  return nullptr;
}

} // namespace labels
