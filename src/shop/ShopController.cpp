/*
 * Runs the shop from an in-memory skin record and a shown coin balance, both loaded from the store
 * when the screen is enabled. OnCreate builds the item views first, because marks, highlights and
 * taps look them up in listItemObj by slot and item. A tap enters PreviewAtIndex, which dresses
 * the model and then either changes what is worn or offers the unlock button; UnlockSkin charges
 * for the item remembered in clickatIndex. Both paths save the changed record and then call
 * UnlockObjectHasbought to redraw marks and model from it.
 */
#include "shop/ShopController.h"

#include "hud/UIManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "shop/ItemController.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// Child positions in an item view. The views built by groupItemTemplate must keep this order;
// Child gives null for a position past the end.
constexpr int kChildIcon = 1;      // its child 0 is the worn mark
constexpr int kChildHighlight = 2; // selection highlight
constexpr int kChildLockPunch = 3; // shown while not bought; punched on tap
constexpr int kChildLock = 4;      // shown while not bought

const Vec3 kOne{1.0f, 1.0f, 1.0f};
const Vec3 kPicked{1.1f, 1.1f, 1.1f};
const Vec3 kPunch{1.05f, 1.05f, 1.0f};
constexpr float kPunchSeconds = 0.5f;

void SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

// A null parent gives null, so lookups can be nested without checks in between. The index must not
// be negative.
GameObject* Child(GameObject* o, int index) {
  return o && index < o->childCount() ? o->GetChild(index) : nullptr;
}

// The pointer leads into the list itself and is good only until the list changes.
template <class T> const T* At(const std::vector<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

// The part's own renderer is preferred to one below it; with neither, nothing changes. The part
// must not be null.
void SetMaterial(GameObject* part, const std::shared_ptr<Material>& material) {
  auto* renderer = part->GetComponent<MeshRenderer>();
  if (!renderer) renderer = part->GetComponentInChildren<MeshRenderer>(true);
  if (renderer) renderer->material = material;
}

} // namespace

// ------------------------------------------------------------------ lifecycle

void ShopController::OnCreate() {
  // These are copies in slot order, so later changes to listHat or listHatPrice do not reach them.
  // GenarateItem reads both and must come after.
  listItem = {listHat, listScraf, listNose};
  listPrice = {listHatPrice, listScrafPrice, listNosePrice};
  lobbyHud_ = GetComponentInParent<UIManager>();
  // The lobby hands the list over again before each opening; taking it now keeps
  // a shop opened some other way dressed as well.
  if (listMatSkin->empty()) UpdateListMaterial();
  GenarateItem();
  OnOpenShop();
}

void ShopController::OnEnable() {
  InitSkinOjbectToString();
  UpdateCoin();
}

void ShopController::OnDisable() {
  // Closing ends the count-up routine; the grant it showed is stored already.
  if (counting_) {
    // If the flag stayed set, the next GetReward would just move countTo_, with no routine running
    // to follow it.
    counting_ = false;
    UpdateCoin();
  }
  // This also hides the model's parts; the next OnEnable brings the worn ones back through
  // UnlockObjectHasbought.
  OnOpenShop();
}

void ShopController::OnUpdate() { RotatePlayer(); }

// ------------------------------------------------------------------ set-up

void ShopController::UpdateListMaterial() {
  if (auto* init = GetComponentInParent<InitSkinComponent>()) {
    // Points at the component's own list, so that component must outlive its use here. When none
    // is found, the previous list stays.
    listMatSkin = &init->listMat;
  } else {
    spdlog::warn("shop: no InitSkinComponent above the shop screen");
  }
}

void ShopController::InitSkinOjbectToString() {
  skin = SkinObject::LoadOrCreate(engine().store());
  UnlockObjectHasbought();
}

void ShopController::UpdateCoin() {
  currentCoin = engine().store().GetInt(kKeyCoin);
  ShowCoin();
}

void ShopController::ShowCoin() {
  if (shopCoin) shopCoin->text = std::to_string(currentCoin);
  if (lobbyHud_) lobbyHud_->ShowCoinTotal(currentCoin);
}

// Appends one row per slot, so it is meant to run once: rows from a second call would sit at slot
// 3 and up. Without a template, listItemObj stays empty and ItemView returns null.
void ShopController::GenarateItem() {
  if (!groupItemTemplate || !ContentListItem) {
    spdlog::warn("shop: no item group template or content list; no items shown");
    return;
  }
  for (int s = 0; s < kSlotCount; ++s) {
    GameObject* group = ContentListItem->AddChild(groupItemTemplate());
    group->SetLocalScale(kOne);
    group->SetLocalPosition(Vec3{0.0f});
    group->SetLocalEulerAngles(Vec3{0.0f});
    std::vector<GameObject*> views;
    views.reserve(static_cast<size_t>(group->childCount()));
    for (int k = 0; k < group->childCount(); ++k) {
      GameObject* view = group->GetChild(k);
      if (auto* item = view->GetComponent<ItemController>()) {
        // The tap hands this pair back to PreviewAtIndex, which casts it to int again.
        item->index = Vec2{static_cast<float>(s), static_cast<float>(k)};
        const int* price = At(listPrice[static_cast<size_t>(s)], k);
        if (!price) spdlog::warn("shop: no price for slot {} item {}", s, k);
        // A missing price is displayed as 0 but does not make the item free: UnlockSkin finds no
        // price either and refuses.
        item->OnSetPrice(price ? *price : 0);
      }
      if (GameObject* icon = Child(view, kChildIcon)) {
        auto* image = icon->GetComponent<Image>();
        const Sprite* sprite = At(listItem[static_cast<size_t>(s)], k);
        if (image && sprite) image->sprite = *sprite;
      }
      views.push_back(view);
    }
    listItemObj.push_back(std::move(views));
  }
}

void ShopController::OnOpenShop() {
  SetActive(btnUnlock, false);
  indexSkinPlayer = 0;
  UpdateTextNofSkin();
  if (skinObj)
    for (int i = 0; i < skinObj->childCount(); ++i) skinObj->GetChild(i)->SetActive(false);
  for (auto& views : listItemObj) {
    for (GameObject* view : views) {
      SetActive(Child(view, kChildHighlight), false);
      view->SetLocalScale(kOne);
    }
  }
}

// ------------------------------------------------------------------ marks and preview

GameObject* ShopController::ItemView(int slot, int item) const {
  if (slot < 0 || slot >= static_cast<int>(listItemObj.size())) return nullptr;
  const auto* view = At(listItemObj[static_cast<size_t>(slot)], item);
  return view ? *view : nullptr;
}

// A null entry in the list counts as missing, just like an index out of range.
std::shared_ptr<Material> ShopController::SkinMaterial(int slot, int item) const {
  const MaterialList* mats = At(*listMatSkin, slot);
  const auto* mat = mats ? At(*mats, item) : nullptr;
  if (!mat || !*mat) {
    spdlog::warn("shop: no material for slot {} item {}", slot, item);
    return nullptr;
  }
  return *mat;
}

// Items without a view are skipped, so the record may offer more than the screen displays. Locks
// are hidden here but not put back.
void ShopController::UnlockObjectHasbought() {
  const int slots = static_cast<int>(skin.listSkinComponent.size());
  for (int s = 0; s < slots; ++s) {
    const SkinComponent& c = skin.listSkinComponent[static_cast<size_t>(s)];
    for (int k = 0; k < static_cast<int>(c.listSkin.size()); ++k) {
      GameObject* view = ItemView(s, k);
      if (!view) continue;
      if (c.HasBought(k)) {
        SetActive(Child(view, kChildLock), false);
        SetActive(Child(view, kChildLockPunch), false);
      }
      // indexDefault still names the last worn item after it is taken off, so isUse must hold too.
      SetActive(Child(Child(view, kChildIcon), 0), c.isUse && c.indexDefault == k);
    }
  }
  PreviewModel();
}

// Rebuilds the model from the record alone, which also drops a try-on in another slot: with an
// unbought scarf tried on, tapping a bought hat removes the scarf.
void ShopController::PreviewModel() {
  const int slots = static_cast<int>(skin.listSkinComponent.size());
  for (int s = 0; s < slots; ++s) {
    GameObject* part = Child(skinObj, s);
    if (!part) continue;
    std::shared_ptr<Material> material;
    if (skin.Shows(s))
      material = SkinMaterial(s, skin.listSkinComponent[static_cast<size_t>(s)].indexDefault);
    // A worn item whose material is missing hides its part instead of leaving the previous look on
    // it.
    part->SetActive(material != nullptr);
    if (material) SetMaterial(part, material);
  }
}

// ------------------------------------------------------------------ taps

void ShopController::PreviewAtIndex(Vec2 v) {
  const int s = static_cast<int>(v.x);
  const int k = static_cast<int>(v.y);
  // Checked before clickatIndex is set, so a bad tap leaves the earlier choice for UnlockSkin
  // untouched.
  if (s < 0 || s >= static_cast<int>(skin.listSkinComponent.size())) {
    spdlog::warn("shop: tap on an unknown slot {}", s);
    return;
  }
  clickatIndex = v;

  // Try-on, bought or not.
  if (GameObject* part = Child(skinObj, s)) {
    if (auto material = SkinMaterial(s, k)) {
      part->SetActive(true);
      SetMaterial(part, material);
    }
  }

  // Just the tapped slot's row is restyled; highlights in other rows last until OnOpenShop clears
  // them.
  if (s < static_cast<int>(listItemObj.size())) {
    const auto& views = listItemObj[static_cast<size_t>(s)];
    for (int i = 0; i < static_cast<int>(views.size()); ++i) {
      GameObject* view = views[static_cast<size_t>(i)];
      const bool picked = i == k;
      SetActive(Child(view, kChildHighlight), picked);
      if (picked) {
        if (GameObject* lock = Child(view, kChildLockPunch))
          engine().tweens().PunchScale(lock, kPunch, kPunchSeconds);
      }
      view->SetLocalScale(picked ? kPicked : kOne);
    }
  }

  // Follows the try-on so that the record has the last word: tapping the worn item dresses the
  // part above, then Choose takes the item off and the redraw hides the part.
  if (skin.listSkinComponent[static_cast<size_t>(s)].HasBought(k)) {
    skin.Choose(s, k);
    skin.Save(engine().store());
    UnlockObjectHasbought();
    SetActive(btnUnlock, false);
  } else {
    SetActive(btnUnlock, true);
  }
}

void ShopController::UnlockSkin() {
  const int s = static_cast<int>(clickatIndex.x);
  const int k = static_cast<int>(clickatIndex.y);
  const std::vector<int>* prices = At(listPrice, s);
  const int* price = prices ? At(*prices, k) : nullptr;
  // At has already ruled out negative slots and items, so only the upper bound against the record
  // is left to check.
  if (!price || s >= static_cast<int>(skin.listSkinComponent.size())) {
    spdlog::warn("shop: nothing to unlock at slot {} item {}", s, k);
    return;
  }
  // A second press that slipped through must not charge again.
  if (skin.listSkinComponent[static_cast<size_t>(s)].HasBought(k)) {
    SetActive(btnUnlock, false);
    return;
  }
  // The stored balance decides, not the one on show: a count-up may not have reached it yet,
  // and another game on the same data may have paid since the screen opened.
  Store& store = engine().store();
  // A balance equal to the price is enough.
  if (store.GetInt(kKeyCoin) < *price) {
    engine().device().ShowToast(kToastNoCoin);
    return;
  }
  // With 250 stored, 180 on show and a price of 100, both counters become 150 below, and the loop
  // in AnimationAddScore finds nothing left to count.
  store.AddInt(kKeyCoin, -*price);
  // A count-up under way ends here: the balance shows what it has come to.
  currentCoin = countTo_ = store.GetInt(kKeyCoin);
  ShowCoin();
  SetActive(btnUnlock, false);
  skin.Purchase(s, k);
  skin.Save(engine().store());
  // Redraws from the record in memory, so it must follow Purchase.
  UnlockObjectHasbought();
}

// ------------------------------------------------------------------ body looks

void ShopController::NextSkin() {
  const int n = static_cast<int>(catMatPreview.size());
  if (n == 0) return;
  // Wraps at the end: with three looks, 0, 1, 2, then 0 again. The choice is not written to the
  // store.
  indexSkinPlayer = indexSkinPlayer >= n - 1 ? 0 : indexSkinPlayer + 1;
  if (CatPreview) CatPreview->material = catMatPreview[static_cast<size_t>(indexSkinPlayer)];
  UpdateTextNofSkin();
}

void ShopController::PreviousSkin() {
  const int n = static_cast<int>(catMatPreview.size());
  if (n == 0) return;
  // Wraps the other way: with three looks, 0 goes to 2.
  indexSkinPlayer = indexSkinPlayer <= 0 ? n - 1 : indexSkinPlayer - 1;
  if (CatPreview) CatPreview->material = catMatPreview[static_cast<size_t>(indexSkinPlayer)];
  UpdateTextNofSkin();
}

void ShopController::UpdateTextNofSkin() {
  if (!textNumofSkin) return;
  // The index counts from 0 and the label from 1, so the first of three reads "1/3".
  textNumofSkin->text = std::to_string(indexSkinPlayer + 1) + "/" + std::to_string(catMatPreview.size());
}

void ShopController::RotatePlayer() {
  // A fixed step per update, not scaled by elapsed time.
  if (playerShop) playerShop->RotateLocal(maths::kUp, -1.0f);
}

// ------------------------------------------------------------------ coins

void ShopController::GetReward() {
  // The reward flow stored the grant whole when it was confirmed; the count-up shows it
  // arriving, from the balance on show to the stored one.
  const int stored = engine().store().GetInt(kKeyCoin);
  // On a hidden screen, or with nothing to count up, the balance is set at once. Moving countTo_
  // as well stops a count-up still under way.
  if (!gameObject().activeInHierarchy() || stored <= currentCoin) {
    currentCoin = countTo_ = stored;
    ShowCoin();
    return;
  }
  // One routine at a time, or two would raise currentCoin together. If a count from 100 to 150 has
  // reached 120 when another 50 is stored, its goal becomes 200.
  if (counting_)
    countTo_ = stored; // the count-up under way goes on to the new balance
  else
    StartRoutine(AnimationAddScore(0.01f, stored - currentCoin));
}

RoutineFrame ShopController::AnimationAddScore(float t, int max) {
  counting_ = true;
  // Added in 64 bits and clamped, because the int sum could overflow.
  countTo_ = static_cast<int>(std::clamp<int64_t>(int64_t{currentCoin} + max, INT_MIN, INT_MAX));
  // countTo_ is read again on each turn, which lets GetReward extend the count and UnlockSkin end
  // it.
  while (currentCoin < countTo_) {
    // Only the number on show moves; the store is not written, so stopping midway loses no coins.
    ++currentCoin;
    ShowCoin();
    co_await WaitSeconds(t);
  }
  counting_ = false;
}
