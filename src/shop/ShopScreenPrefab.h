#pragma once
// Builds the shop screen under `parent` (the match controller's object): an inactive
// root carrying the configured ShopController, its own camera over a turning preview
// cat, and the screen's UI. The lobby opens it by activating the root.
//
// Layout the ShopController relies on (all built here):
//   root "ShopController"            ShopController
//     "ShopCamera"                   Camera looking at the preview stage
//     "PreviewStage" (playerShop)    turned every frame
//       "Body"        (CatPreview)   MeshRenderer, body looks from `bodyLooks`
//       "Skins"       (skinObj)      children 0 hat, 1 scarf, 2 nose, each a MeshRenderer
//     "ShopCanvas"                   Canvas
//       "Coins" > "Value" (shopCoin), "BodyArrows" > "Prev", "Counter" (textNumofSkin), "Next",
//       "Items" > "Content" (ContentListItem: one row per slot is added at creation),
//       "UnlockButton" (btnUnlock), "CloseButton", "MoreCoinButton" (only with onMoreCoin)
// An item view (one per item of a row, made by groupItemTemplate) has children
//   0 frame, 1 icon (its child 0: worn mark), 2 highlight, 3 lock, 4 price tag (a Text).
#include "platform/maths.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "shop/InitSkinComponent.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class GameObject;
class ShopController;

struct ShopConfig {
  // Per slot (hat, scarf, nose): icons and prices in coins, by item number.
  std::array<std::vector<Sprite>, 3> icons;
  std::array<std::vector<int>, 3> prices;
  int itemsPerRow = 3; // item views in each row

  MaterialList bodyLooks; // the body arrows cycle through these
  std::shared_ptr<Mesh> bodyMesh;
  // When set, builds the preview cat under the given object instead of bodyMesh and
  // returns the renderer whose material is the body look.
  std::function<MeshRenderer*(GameObject*)> buildBody;
  // Part models in slot order, posed on the body (local to the preview stage).
  std::array<std::shared_ptr<Mesh>, 3> partMeshes;
  std::array<Vec3, 3> partPositions{Vec3{0, 0.95f, 0}, Vec3{0, 0.35f, 0.1f}, Vec3{0, 0.55f, 0.48f}};
  std::array<Vec3, 3> partScales{Vec3{1}, Vec3{1}, Vec3{1}};

  // Where the stage stands: far from the arena so the shop camera sees only the cat.
  Vec3 stagePosition{0, 200, 0};
  Vec3 cameraOffset{0.9f, 0.9f, 3.6f}; // from the stage, looking back at it
  Vec3 cameraLookAt{0.0f, 0.45f, 0.0f}; // from the stage: shift it to place the cat on screen
  float stageYaw = 200.0f;              // degrees; which side of the cat faces the camera
  float cameraFieldOfView = 40.0f;
  Vec4 cameraClear{0.98f, 0.86f, 0.72f, 1};

  // UI art, by sprite name.
  Sprite coinIcon{"icon_coin"};
  Sprite lockIcon{"icon_lock"};
  Sprite wornIcon{"icon_check"};
  Sprite arrowLeft{"icon_arrow_left"};
  Sprite arrowRight{"icon_arrow_right"};
  Sprite closeIcon{"icon_close"};
  Sprite moreCoinIcon{"icon_plus"};

  // Bound to the lobby (SceneController::CloseShop / ShowDialogMoreCoin).
  std::function<void()> onClose;
  std::function<void()> onMoreCoin;
  int canvasSortOrder = 10;
};

// Returns the (inactive) root; its ShopController is configured and created when the
// root is first activated.
GameObject* BuildShopScreen(GameObject* parent, const ShopConfig& config);
// One item view as the shop's rows use it (for tests and custom rows).
std::unique_ptr<GameObject> BuildShopItemView(const ShopConfig& config, int slotHint);
