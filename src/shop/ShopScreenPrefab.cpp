/*
 * Assembles the shop as one tree of objects under an inactive root: a camera, a stage with the
 * preview cat, and a canvas of lists and buttons. BuildShopScreen adds the ShopController first
 * and passes it to the helpers, which store what they create in its fields and bind button clicks
 * back to it. No item rows are made at that point; BuildItemList leaves a factory in
 * groupItemTemplate that makes one row per call from BuildShopItemView. Children are looked up by
 * index, so their order of creation matters.
 */
#include "shop/ShopScreenPrefab.h"

#include "platform/maths.h"
#include "platform/scene.h"
#include "shop/ItemController.h"
#include "shop/ShopController.h"

#include <string>

namespace {

// Three views take 3 * 92 + 2 * 14 = 304 pixels of a 400 pixel row, and the row height leaves 14
// above and below each view.
constexpr float kItemSize = 92; // reference pixels
constexpr float kItemGap = 14;
constexpr float kRowHeight = 120;

const Vec4 kPanel{1, 1, 1, 0.92f};
const Vec4 kFrame{0.99f, 0.95f, 0.88f, 1};
const Vec4 kAccent{1.0f, 0.62f, 0.25f, 1};
const Vec4 kInk{0.27f, 0.2f, 0.17f, 1};

// The anchor is a fraction of the parent, {1, 1} being its top right, and the position is an
// offset from it, so {-4, -4} there moves inwards. The pivot keeps its default unless the caller
// changes it on the returned element.
template <class T> T* AddUi(GameObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto* e = o->AddComponent<T>();
  e->anchor = anchor;
  e->position = position;
  e->size = size;
  return e;
}

Image* AddImage(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Vec4 color,
                float radius = 0) {
  auto* image = AddUi<Image>(parent->CreateChild(name), anchor, position, size);
  image->color = color;
  image->cornerRadius = radius;
  return image;
}

Text* AddText(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, float fontSize,
              std::string text) {
  auto* t = AddUi<Text>(parent->CreateChild(name), anchor, position, size);
  t->fontSize = fontSize;
  t->text = std::move(text);
  t->color = kInk;
  t->bold = true;
  return t;
}

Button* AddButton(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                  std::function<void()> onClick) {
  auto* b = AddUi<Button>(parent->CreateChild(name), anchor, position, size);
  b->onClick = std::move(onClick);
  return b;
}

MeshRenderer* AddRenderer(GameObject* o, std::shared_ptr<Mesh> mesh) {
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  return r;
}

} // namespace

// The view comes back detached and owned by the caller until it is added to a row. slotHint
// affects just the first icon shown; it must not be negative, because it ends up as an array
// index.
std::unique_ptr<GameObject> BuildShopItemView(const ShopConfig& config, int slotHint) {
  auto view = std::make_unique<GameObject>("Item");
  GameObject* v = view.get();
  // The view itself is the button; its row places it.
  auto* button = AddUi<Button>(v, {0, 0.5f}, {0, 0}, {kItemSize, kItemSize});
  button->color = {1, 1, 1, 0};
  auto* item = v->AddComponent<ItemController>();
  button->onClick = [item] { item->btnItemClicked(); };

  // 0: frame
  AddImage(v, "Frame", {0.5f, 0.5f}, {0, 0}, {kItemSize, kItemSize}, kFrame, 16);
  // 1: icon, its child 0 the worn mark
  Image* icon = AddImage(v, "Icon", {0.5f, 0.5f}, {0, 6}, {kItemSize - 24, kItemSize - 24}, {1, 1, 1, 1});
  // Larger hints wrap onto the three slots: 4 % 3 = 1 takes the scarf icons.
  const auto& icons = config.icons[static_cast<size_t>(slotHint % 3)];
  if (!icons.empty()) icon->sprite = icons.front(); // the shop sets the right one
  Image* worn = AddImage(&icon->gameObject(), "Worn", {1, 1}, {-4, -4}, {28, 28}, {1, 1, 1, 1});
  worn->sprite = config.wornIcon;
  worn->gameObject().SetActive(false);
  // 2: highlight
  Image* highlight = AddImage(v, "Highlight", {0.5f, 0.5f}, {0, 0}, {kItemSize + 8, kItemSize + 8},
                              {kAccent.x, kAccent.y, kAccent.z, 0.35f}, 20);
  highlight->gameObject().SetActive(false);
  // 3: lock, 4: price tag; both go once the item is bought
  Image* lock = AddImage(v, "Lock", {0.5f, 0.5f}, {0, 8}, {36, 36}, {1, 1, 1, 1});
  // The lock and the price tag stay active, unlike the worn mark and the highlight, so a fresh
  // view looks unbought until its state is set.
  lock->sprite = config.lockIcon;
  GameObject* tag = v->CreateChild("Price");
  AddUi<Image>(tag, {0.5f, 0}, {0, 4}, {70, 24})->color = kAccent;
  Image* coin = AddImage(tag, "Coin", {0, 0.5f}, {12, 0}, {18, 18}, {1, 1, 1, 1});
  coin->sprite = config.coinIcon;
  item->priceText = AddText(tag, "Value", {0.5f, 0.5f}, {8, 0}, {44, 22}, 18, "0");
  item->priceText->color = {1, 1, 1, 1};
  return view;
}

namespace {

// The camera that looks at the preview stage.
void BuildShopCamera(GameObject* root, const ShopConfig& config) {
  GameObject* cameraObj = root->CreateChild("ShopCamera");
  const Vec3 stage = config.stagePosition;
  cameraObj->SetPosition(stage + config.cameraOffset);
  // Both vectors are measured from the stage, so their difference is the viewing direction
  // wherever the stage stands. The defaults give {0, 0.45, 0} - {0.9, 0.9, 3.6} = {-0.9, -0.45,
  // -3.6}.
  cameraObj->SetRotation(maths::LookRotation(config.cameraLookAt - config.cameraOffset));
  auto* camera = cameraObj->AddComponent<Camera>();
  camera->fieldOfView = config.cameraFieldOfView;
  camera->clearColor = config.cameraClear;
}

// The cat on its stage, with a hidden part for each skin slot.
void BuildPreviewStage(GameObject* root, ShopController* shop, const ShopConfig& config) {
  const Vec3 stage = config.stagePosition;
  GameObject* stageObj = root->CreateChild("PreviewStage");
  stageObj->SetPosition(stage);
  stageObj->SetLocalEulerAngles({0, config.stageYaw, 0});
  shop->playerShop = stageObj;
  GameObject* body = stageObj->CreateChild("Body");
  // A custom builder replaces bodyMesh entirely. It must return a renderer if bodyLooks has
  // entries, because the first look is assigned to it on the next line.
  shop->CatPreview = config.buildBody ? config.buildBody(body) : AddRenderer(body, config.bodyMesh);
  if (!config.bodyLooks.empty()) shop->CatPreview->material = config.bodyLooks.front();
  shop->catMatPreview = config.bodyLooks;
  GameObject* skins = stageObj->CreateChild("Skins");
  // The index here is the slot number: it also selects the position, scale and mesh in config, and
  // the child order under Skins. Reordering the names alone would put parts on the wrong slot.
  const char* partNames[3] = {"Hat", "Scarf", "Nose"};
  for (size_t s = 0; s < 3; ++s) {
    GameObject* part = skins->CreateChild(partNames[s]);
    part->SetLocalPosition(config.partPositions[s]);
    part->SetLocalScale(config.partScales[s]);
    AddRenderer(part, config.partMeshes[s]);
    part->SetActive(false);
  }
  shop->skinObj = skins;
}

GameObject* BuildShopCanvas(GameObject* root, const ShopConfig& config) {
  GameObject* canvasObj = root->CreateChild("ShopCanvas");
  canvasObj->AddComponent<Canvas>()->sortOrder = config.canvasSortOrder;
  AddUi<UiPanel>(canvasObj, {0.5f, 0.5f}, {0, 0}, {960, 540})->stretch = true;
  return canvasObj;
}

void BuildCoinBalance(GameObject* canvasObj, ShopController* shop, const ShopConfig& config) {
  // Coin balance top right, with the "more coins" button at the pill's inner right end,
  // so the whole pill keeps the same margin from the screen's edge as the close button.
  GameObject* coins = canvasObj->CreateChild("Coins");
  // The extra width grows the pill to the left. Without the button the centre is at -(34 + 85) =
  // -119, with it at -(34 + 107) = -141, and the right edge stays at -34 in both cases.
  const float moreWidth = config.onMoreCoin ? 44.0f : 0.0f;
  AddUi<Image>(coins, {1, 1}, {-(34 + (170 + moreWidth) * 0.5f), -40}, {170 + moreWidth, 48})->color = kPanel;
  coins->GetComponent<Image>()->cornerRadius = 24;
  AddImage(coins, "Icon", {0, 0.5f}, {26, 0}, {34, 34}, {1, 1, 1, 1})->sprite = config.coinIcon;
  // Subtracting half the extra width keeps the number at the same distance from the pill's left
  // end: 85 + 16 = 101 without the button, 107 - 6 = 101 with it.
  shop->shopCoin = AddText(coins, "Value", {0.5f, 0.5f}, {16 - moreWidth * 0.5f, 0}, {100, 40}, 28, "0");
  if (config.onMoreCoin) {
    Button* more = AddButton(coins, "MoreCoinButton", {1, 0.5f}, {-26, 0}, {40, 40}, config.onMoreCoin);
    more->color = kAccent;
    AddImage(&more->gameObject(), "Icon", {0.5f, 0.5f}, {0, 0}, {26, 26}, {1, 1, 1, 1})->sprite =
        config.moreCoinIcon;
  }
}

// Previous / next body buttons around the "n/m" counter.
void BuildBodyArrows(GameObject* canvasObj, ShopController* shop, const ShopConfig& config) {
  GameObject* arrows = canvasObj->CreateChild("BodyArrows");
  AddUi<UiPanel>(arrows, {0.27f, 0}, {0, 70}, {300, 60});
  AddButton(arrows, "Prev", {0, 0.5f}, {30, 0}, {56, 56}, [shop] { shop->PreviousSkin(); })->color = kPanel;
  // Child 0 is Prev and, further down, child 2 is Next, because the counter is created between
  // them. Adding a child earlier would put the arrow icons on the wrong objects.
  AddImage(arrows->GetChild(0), "Icon", {0.5f, 0.5f}, {0, 0}, {32, 32}, kInk)->sprite = config.arrowLeft;
  shop->textNumofSkin = AddText(arrows, "Counter", {0.5f, 0.5f}, {0, 0}, {120, 50}, 30, "1/1");
  AddButton(arrows, "Next", {1, 0.5f}, {-30, 0}, {56, 56}, [shop] { shop->NextSkin(); })->color = kPanel;
  AddImage(arrows->GetChild(2), "Icon", {0.5f, 0.5f}, {0, 0}, {32, 32}, kInk)->sprite = config.arrowRight;
}

// The items panel and the template the shop makes its rows of items with.
void BuildItemList(GameObject* canvasObj, ShopController* shop, const ShopConfig& config) {
  GameObject* items = canvasObj->CreateChild("Items");
  // Room for three rows: 3 * 120 + 40 = 400 high, with the content starting 20 below the top and
  // leaving 20 at the bottom.
  auto* itemsPanel = AddUi<Image>(items, {0.74f, 0.5f}, {0, -10}, {430, 3 * kRowHeight + 40});
  itemsPanel->color = kPanel;
  itemsPanel->cornerRadius = 24;
  GameObject* content = items->CreateChild("Content");
  // Pinned by its top edge, so the rows hang down inside the panel.
  AddUi<UiPanel>(content, {0.5f, 1}, {0, -20}, {400, 3 * kRowHeight})->pivot = {0.5f, 1.0f};
  shop->ContentListItem = content;

  // Rows stack top down: a row is placed by how many came before it.
  shop->groupItemTemplate = [content, config] {
    // This runs after the builder has returned, so the lambda holds its own copy of config instead
    // of a reference to the caller's.
    auto row = std::make_unique<GameObject>("ItemGroup");
    // Each row has to be attached to content before the next is requested, or both would get the
    // same index and overlap. Rows 0, 1 and 2 are centred at -60, -180 and -300.
    const int rowIndex = content->childCount();
    AddUi<UiPanel>(row.get(), {0, 1}, {0, -kRowHeight * (static_cast<float>(rowIndex) + 0.5f)},
                   {400, kRowHeight})
        ->pivot = {0, 0.5f};
    for (int k = 0; k < config.itemsPerRow; ++k) {
      GameObject* view = row->AddChild(BuildShopItemView(config, rowIndex));
      // Overwrites the view's initial {0, 0}. The centres of views 0, 1 and 2 fall at x = 90, 196
      // and 302, measured from the row's left edge.
      view->GetComponent<UiElement>()->position = {
          kItemGap + kItemSize * 0.5f + (kItemSize + kItemGap) * k + 30, 0};
    }
    return row;
  };
}

// Hidden until a locked item is chosen.
void BuildUnlockButton(GameObject* canvasObj, ShopController* shop) {
  Button* unlock =
      AddButton(canvasObj, "UnlockButton", {0.74f, 0}, {0, 34}, {200, 56}, [shop] { shop->UnlockSkin(); });
  unlock->color = kAccent;
  AddText(&unlock->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, {190, 50}, 28, "Unlock")->color = {1, 1, 1,
                                                                                                   1};
  shop->btnUnlock = &unlock->gameObject();
  unlock->gameObject().SetActive(false);
}

void BuildCloseButton(GameObject* canvasObj, const ShopConfig& config) {
  Button* close = AddButton(canvasObj, "CloseButton", {0, 1}, {44, -40}, {56, 56}, config.onClose);
  close->color = kPanel;
  AddImage(&close->gameObject(), "Icon", {0.5f, 0.5f}, {0, 0}, {30, 30}, kInk)->sprite = config.closeIcon;
}

// The icons and prices of each slot's items.
void HandOverCatalogue(ShopController* shop, const ShopConfig& config) {
  // Index 0 is the hat, 1 the scarf and 2 the nose, the same numbering as the preview parts, so
  // icons, prices and models of a slot stay matched.
  shop->listHat = config.icons[0];
  shop->listScraf = config.icons[1];
  shop->listNose = config.icons[2];
  shop->listHatPrice = config.prices[0];
  shop->listScrafPrice = config.prices[1];
  shop->listNosePrice = config.prices[2];
}

} // namespace

// The shop screen, its parts made in a fixed order: camera, preview, then the canvas.
GameObject* BuildShopScreen(GameObject* parent, const ShopConfig& config) {
  GameObject* root = parent->CreateChild("ShopController");
  // Switched off before the controller is added, so that the controller is not created until the
  // first activation, by which time the helpers below have filled its fields.
  root->SetActive(false); // the lobby opens it
  auto* shop = root->AddComponent<ShopController>();

  // --- camera and preview
  BuildShopCamera(root, config);
  BuildPreviewStage(root, shop, config);

  // --- screen
  GameObject* canvasObj = BuildShopCanvas(root, config);
  BuildCoinBalance(canvasObj, shop, config);
  BuildBodyArrows(canvasObj, shop, config);
  BuildItemList(canvasObj, shop, config);
  BuildUnlockButton(canvasObj, shop);
  BuildCloseButton(canvasObj, config);

  HandOverCatalogue(shop, config);
  return root;
}
