#pragma once
// The shop screen: rows of skin items per slot (hat, scarf, nose) with try-on on a
// turning preview cat, wearing of bought items, unlocking by coins, and the coin
// count-up of rewards. The skin record it keeps is stored whole under "skin_stage".
#include "platform/maths.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "shop/InitSkinComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Store;
class UIManager;

class ShopController : public Behaviour {
public:
  static constexpr int kSlotCount = 3; // hat, scarf, nose
  static constexpr const char* kKeySkin = "skin_stage";
  static constexpr const char* kKeyCoin = "key_coin";
  static constexpr const char* kToastNoCoin = "Sorry, you do not have enough coin!";

  // The skin record: per slot, the bought items and the worn one.
  struct SkinObject {
    struct SkinComponent {
      std::string name;
      std::vector<int> listSkin;   // item numbers offered; only its length is used
      std::vector<int> listBought; // in order of purchase, no repeats
      bool isUse = false;          // the slot is worn
      int indexDefault = 0;        // item worn or last worn, -1 when never chosen

      SkinComponent() = default;
      SkinComponent(std::string name, std::vector<int> listSkin, std::vector<int> listBought, bool isUse,
                    int indexDefault);

      bool HasBought(int item) const;

      template <class V> void Visit(V& v) {
        v("name", name);
        v("listSkin", listSkin);
        v("listBought", listBought);
        v("isUse", isUse);
        v("indexDefault", indexDefault);
      }
    };

    std::vector<SkinComponent> listSkinComponent;

    template <class V> void Visit(V& v) { v("listSkinComponent", listSkinComponent); }

    // The record of a first start: nothing bought, nothing worn.
    static SkinObject Default();
    // Parses a stored text; false (out unchanged) when it is not a record of this
    // shape: not JSON, wrong types, not three slots, or items out of range.
    static bool Parse(std::string_view text, SkinObject& out);
    std::string ToJson() const;

    // Reads "skin_stage". Absent: false, `out` unchanged. A damaged text is replaced
    // in the store by the default record (logged) and that is returned.
    static bool LoadStored(Store& store, SkinObject& out);
    // Reads "skin_stage", storing the default record first when it is absent.
    static SkinObject LoadOrCreate(Store& store);
    void Save(Store& store) const;

    // Tapping a bought item: takes a worn item off or puts it back on, or switches
    // the slot to it. Out-of-range slots are ignored.
    void Choose(int slot, int item);
    // After the price is paid: the item is bought and worn.
    void Purchase(int slot, int item);
    // The slot shows item `indexDefault` (false for a bad slot).
    bool Shows(int slot) const;
  };
  using SkinComponent = SkinObject::SkinComponent;

  // --- configured
  GameObject* playerShop = nullptr;
  MeshRenderer* CatPreview = nullptr;
  Text* textNumofSkin = nullptr;
  GameObject* btnUnlock = nullptr;
  GameObject* ContentListItem = nullptr;
  // Builds one item group: each child is an item view (see ShopScreenPrefab.h).
  std::function<std::unique_ptr<GameObject>()> groupItemTemplate;
  std::vector<Sprite> listHat, listScraf, listNose;
  GameObject* skinObj = nullptr; // child s: the part model of slot s
  std::vector<std::vector<Sprite>> listItem;
  // Per slot, the item materials: the lobby's InitSkinComponent::listMat once
  // UpdateListMaterial has run (the same list, not a copy).
  const std::vector<MaterialList>* listMatSkin = &noMaterials_;
  MaterialList catMatPreview;
  int indexSkinPlayer = 0;
  std::vector<std::vector<GameObject*>> listItemObj;
  Text* shopCoin = nullptr;
  int currentCoin = 0; // the balance on show: the stored one, or on its way there in a count-up
  std::vector<std::vector<int>> listPrice;
  std::vector<int> listHatPrice, listScrafPrice, listNosePrice;
  Vec2 clickatIndex{0, 0};
  SkinObject skin;

  // --- operations
  void UpdateListMaterial();
  void InitSkinOjbectToString();
  void UpdateCoin();
  void GenarateItem();
  void OnOpenShop();
  void UnlockObjectHasbought();
  void PreviewModel();
  void PreviewAtIndex(Vec2 v);
  void UnlockSkin();
  void NextSkin();
  void PreviousSkin();
  void UpdateTextNofSkin();
  void RotatePlayer();
  void GetReward();
  RoutineFrame AnimationAddScore(float t, int max);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

private:
  std::vector<MaterialList> noMaterials_;
  // The lobby's coin text, on the HUD above the shop; null when the shop stands alone.
  UIManager* lobbyHud_ = nullptr;
  // While a count-up shows a stored grant arriving: the balance it ends at.
  bool counting_ = false;
  int countTo_ = 0;

  GameObject* ItemView(int slot, int item) const;
  std::shared_ptr<Material> SkinMaterial(int slot, int item) const;
  void ShowCoin();
};
