#include "content/BootstrapScene.h"

#include "combatants/ConfigEnemy.h"
#include "content/GameSceneConfig.h"
#include "content/UiParts.h"
#include "match/SceneLoad.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "promo/AdsManager.h"
#include "promo/RateMeNow.h"
#include "promo/StreamVideo.h"
#include "reengage/Notification.h"

namespace {
// The promo panel: its own canvas; children 4 and 5 are the description and the title.
void BuildStreamPrefab(Scene& scene) {
  GameObject* canvasRoot = scene.CreateRoot("StreamCanvas");
  canvasRoot->AddComponent<Canvas>()->sortOrder = 20;
  GameObject* panel = ui::Panel(*canvasRoot, "StreamPrefab", {0.0f, 0.5f}, {-1000, -10000}, {240, 300});
  panel->SetLocalPosition(Vec3(-1000.0f, -10000.0f, -1000.0f));
  // Shown at (700, 0) from the left middle: hung from a point near its top left it
  // sits below the end screen's result card and right of its buttons.
  panel->GetComponent<UiElement>()->pivot = {0.15f, 0.7f};
  panel->AddComponent<VideoPlayer>();
  auto* video = panel->AddComponent<StreamVideo>();
  ui::Picture(*panel, "Frame", Sprite{}, {0.5f, 0.5f}, {0, 0}, {240, 300}, {0.1f, 0.1f, 0.15f, 0.9f});
  GameObject* screen = ui::Panel(*panel, "Video", {0.5f, 1.0f}, {0, -80}, {220, 140});
  video->image = screen->AddComponent<RawImage>();
  ui::Press(*panel, "BtnInstall", "GET", {0.5f, 0.0f}, {0, 30}, {120, 44}, [video] { video->OpenAppRef(); });
  ui::Picture(*panel, "Badge", Sprite{"icon_ad"}, {1.0f, 1.0f}, {-16, -16}, {24, 24});
  ui::Label(*panel, "Description", "", {0.5f, 0.5f}, {0, -62}, {220, 60}, 16);
  ui::Label(*panel, "Title", "", {0.5f, 0.5f}, {0, -22}, {220, 30}, 22);
  for (int i = 0; i < panel->childCount(); ++i) panel->GetChild(i)->SetActive(false);
}
} // namespace

void BuildBootstrapScene(Scene& scene) {
  const BootstrapSceneConfig config;

  auto* load = scene.CreateRoot("SceneLoad")->AddComponent<SceneLoad>();
  load->loadScene = true;
  load->indexScene = 1;

  GameObject* ads = scene.CreateRoot("AdsManager");
  ads->AddComponent<AdsManager>();
  ads->AddComponent<ConfigEnemy>()->SetMinMaxEenemy(config.maxEnemy, config.minEnemy);

  scene.CreateRoot("RateMeNow")->AddComponent<RateMeNow>();
  BuildStreamPrefab(scene);
  scene.CreateRoot("Notification")->AddComponent<Notification>();
}
