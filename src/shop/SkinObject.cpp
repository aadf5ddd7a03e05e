// The skin record and its stored form.
#include "platform/json.h"
#include "platform/log.h"
#include "platform/store.h"
#include "shop/ShopController.h"

#include <algorithm>

using SkinObject = ShopController::SkinObject;
using SkinComponent = ShopController::SkinComponent;

namespace {

// The upper bound is excluded, so a list's size can be passed directly as hi.
bool InRange(int value, int lo, int hi) { return value >= lo && value < hi; }

// What the rules keep true; anything else was not written by this game.
bool Consistent(const SkinObject& record) {
  if (static_cast<int>(record.listSkinComponent.size()) != ShopController::kSlotCount) return false;
  for (const SkinComponent& slot : record.listSkinComponent) {
    const int items = static_cast<int>(slot.listSkin.size());
    if (items == 0) return false;
    for (int bought : slot.listBought)
      if (!InRange(bought, 0, items)) return false;
    // -1 stands for no item chosen. With three items, -1 to 2 pass and 3 fails.
    if (!InRange(slot.indexDefault, -1, items)) return false;
    // A worn slot must point at a bought item. A slot that is not worn may still remember its last
    // choice, which is how Choose leaves it after taking an item off.
    if (slot.isUse && (slot.indexDefault < 0 || !slot.HasBought(slot.indexDefault))) return false;
  }
  return true;
}

// The pointer leads into the record's own vector, so it is valid only until that vector changes.
// Callers must handle null for a bad slot.
SkinComponent* SlotAt(SkinObject& record, int slot) {
  if (!InRange(slot, 0, static_cast<int>(record.listSkinComponent.size()))) {
    spdlog::warn("skin: no slot {}", slot);
    return nullptr;
  }
  return &record.listSkinComponent[static_cast<size_t>(slot)];
}

} // namespace

SkinComponent::SkinComponent(std::string name, std::vector<int> listSkin, std::vector<int> listBought,
                             bool isUse, int indexDefault)
    : name(std::move(name)), listSkin(std::move(listSkin)), listBought(std::move(listBought)), isUse(isUse),
      indexDefault(indexDefault) {}

bool SkinComponent::HasBought(int item) const {
  return std::find(listBought.begin(), listBought.end(), item) != listBought.end();
}

SkinObject SkinObject::Default() {
  const std::vector<int> items{0, 1, 2};
  SkinObject record;
  record.listSkinComponent = {
      SkinComponent("Hat", items, {}, false, -1),
      SkinComponent("Sraf", items, {}, false, -1),
      SkinComponent("Nose", items, {}, false, -1),
  };
  return record;
}

// On failure out is left untouched, since it is assigned only after both reading and checking
// succeed.
bool SkinObject::Parse(std::string_view text, SkinObject& out) {
  SkinObject parsed; // fresh, so a missing list is not taken from `out`
  if (!json::Read(text, parsed) || !Consistent(parsed)) return false;
  out = std::move(parsed);
  return true;
}

std::string SkinObject::ToJson() const { return json::Write(*this); }

// False means that nothing was stored. A damaged record still returns true, because out then holds
// the default, which is saved over the bad text so the next load succeeds.
bool SkinObject::LoadStored(Store& store, SkinObject& out) {
  if (!store.HasKey(ShopController::kKeySkin)) return false;
  const std::string text = store.GetString(ShopController::kKeySkin);
  if (Parse(text, out)) return true;
  spdlog::warn("skin: stored skin record is damaged, replaced by the default: {}", text.substr(0, 200));
  out = Default();
  out.Save(store);
  return true;
}

SkinObject SkinObject::LoadOrCreate(Store& store) {
  SkinObject record;
  if (LoadStored(store, record)) return record;
  record = Default();
  record.Save(store);
  return record;
}

void SkinObject::Save(Store& store) const { store.SetString(ShopController::kKeySkin, ToJson()); }

// Choosing the current item again toggles it: with item 1 worn, Choose(slot, 1) takes it off and a
// second call puts it back on. Like Purchase, this changes memory only; the caller has to Save.
void SkinObject::Choose(int slot, int item) {
  SkinComponent* c = SlotAt(*this, slot);
  if (!c) return;
  if (!c->HasBought(item)) { // only bought items can be worn
    spdlog::warn("skin: slot {} item {} is not bought", slot, item);
    return;
  }
  if (c->indexDefault == item) {
    c->isUse = !c->isUse;
  } else {
    c->indexDefault = item;
    c->isUse = true;
  }
}

// Buying also puts the item on. A repeated purchase adds no duplicate to listBought and, unlike
// Choose, never takes the item off. No coins are deducted here.
void SkinObject::Purchase(int slot, int item) {
  SkinComponent* c = SlotAt(*this, slot);
  if (!c) return;
  if (!InRange(item, 0, static_cast<int>(c->listSkin.size()))) {
    spdlog::warn("skin: slot {} offers no item {}", slot, item);
    return;
  }
  if (!c->HasBought(item)) c->listBought.push_back(item);
  c->isUse = true;
  c->indexDefault = item;
}

// A bad slot simply counts as showing nothing, without the warning that SlotAt logs.
bool SkinObject::Shows(int slot) const {
  if (!InRange(slot, 0, static_cast<int>(listSkinComponent.size()))) return false;
  const SkinComponent& c = listSkinComponent[static_cast<size_t>(slot)];
  return c.isUse && c.indexDefault != -1;
}
