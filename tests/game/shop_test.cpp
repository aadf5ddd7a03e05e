// The shop screen driven headless on the real prefab: try-on, wearing, unlocking by
// coins and the reward count-up.
#include "platform/engine.h"
#include "platform/store.h"
#include "shop/InitSkinComponent.h"
#include "shop/ItemController.h"
#include "shop/ShopController.h"
#include "shop/ShopScreenPrefab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps every coin write, to see the count-up store each step.
class CoinLog : public Store {
public:
  // Owned by the wrapper, which forwards each call to it, so the shop reads and writes as it would
  // without the log.
  std::unique_ptr<Store> inner = MakeMemoryStore();
  // Balances after each write, not the amounts added. SetInt and AddInt both append here, so an
  // empty list means no coin write by either route.
  std::vector<int> coinWrites;
  int GetInt(std::string_view key) override { return inner->GetInt(key); }
  bool SetInt(std::string_view key, int value) override {
    if (key == "key_coin") coinWrites.push_back(value);
    return inner->SetInt(key, value);
  }
  // The inner store adds on its own and does not come back through SetInt above, so one grant
  // gives one entry. The balance is read back after the add: 5 plus 12 is logged as 17. The entry
  // is made even when the add reports failure.
  bool AddInt(std::string_view key, int delta) override {
    const bool saved = inner->AddInt(key, delta);
    if (key == "key_coin") coinWrites.push_back(inner->GetInt(key));
    return saved;
  }
  std::string GetString(std::string_view key) override { return inner->GetString(key); }
  bool SetString(std::string_view key, std::string_view value) override {
    return inner->SetString(key, value);
  }
  bool HasKey(std::string_view key) override { return inner->HasKey(key); }
  bool DeleteKey(std::string_view key) override { return inner->DeleteKey(key); }
};

struct ShopTest : ::testing::Test {
  // Not owned: the engine holds the log as its store, so this pointer is good only while the
  // engine lives.
  CoinLog* store = nullptr;
  std::unique_ptr<Engine> engine;
  GameObject* shopRoot = nullptr;
  ShopController* shop = nullptr;
  std::vector<std::shared_ptr<Material>> mats; // [slot * 3 + item]

  void SetUp() override {
    auto s = std::make_unique<CoinLog>();
    // The raw pointer is taken before the move below; afterwards s is null.
    store = s.get();
    engine = std::make_unique<Engine>(EngineConfig{}, PlatformServices{.store = std::move(s)});
    for (int i = 0; i < 9; ++i) {
      mats.push_back(std::make_shared<Material>());
      mats.back()->name = "item" + std::to_string(i);
    }
    // The builder runs when the scene is loaded at the end of SetUp, and that is what fills
    // shopRoot and shop.
    engine->scenes().Register(1, "shop", [this](Scene& scene) {
      GameObject* root = scene.CreateRoot("SceneController");
      auto* init = root->AddComponent<InitSkinComponent>();
      init->HatMat = {mats[0], mats[1], mats[2]};
      init->ScrafMat = {mats[3], mats[4], mats[5]};
      init->NoseMat = {mats[6], mats[7], mats[8]};
      init->InitListMaterial();
      ShopConfig config;
      // Item k of slot s costs 10 * (s * 3 + k + 1): slot 1 item 1 costs 50, slot 2 item 2 costs
      // 90. The tests pick their balances against these.
      config.prices = {std::vector<int>{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
      for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
          config.icons[static_cast<size_t>(s)].push_back({"icon_" + std::to_string(s * 3 + k)});
      config.bodyLooks = {std::make_shared<Material>(), std::make_shared<Material>()};
      shopRoot = BuildShopScreen(root, config);
      shop = shopRoot->GetComponent<ShopController>();
    });
    engine->scenes().LoadSceneNow(1);
  }

  void Open() {
    shop->UpdateListMaterial();
    shopRoot->SetActive(true);
  }
  void Close() { shopRoot->SetActive(false); }
  GameObject* View(int s, int k) { return shop->listItemObj[static_cast<size_t>(s)][static_cast<size_t>(k)]; }
  GameObject* Part(int s) { return shop->skinObj->GetChild(s); }
  // An item view is read by child position: 1 is the icon, with the worn mark as its first child,
  // 2 shows the selection, 3 and 4 show together on a locked item. Reordering the prefab's
  // children breaks these helpers. activeSelf reads the object's own flag, so the answer does not
  // depend on the screen being open.
  bool Worn(int s, int k) { return View(s, k)->GetChild(1)->GetChild(0)->activeSelf(); }
  // True only with both children on, so a false result alone does not prove that both are hidden;
  // the purchase test also checks child 3 by itself.
  bool Locked(int s, int k) {
    return View(s, k)->GetChild(3)->activeSelf() && View(s, k)->GetChild(4)->activeSelf();
  }
  // Calls the handler directly, past the Button and the event queue; the wiring test covers the
  // real click.
  void Tap(int s, int k) { View(s, k)->GetComponent<ItemController>()->btnItemClicked(); }
  // The cast is unchecked. It relies on the engine using a RecordingDevice when the services
  // passed in name only a store.
  std::vector<std::string>& toasts() { return static_cast<RecordingDevice&>(engine->device()).toasts; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60);
  }
};

TEST_F(ShopTest, FirstOpeningStoresTheDefaultAndBuildsPricedRows) {
  store->SetInt("key_coin", 42);
  EXPECT_FALSE(store->HasKey("skin_stage"));
  Open();
  EXPECT_EQ(store->GetString("skin_stage"), ShopController::SkinObject::Default().ToJson());
  EXPECT_EQ(shop->shopCoin->text, "42");
  EXPECT_EQ(shop->textNumofSkin->text, "1/2");
  ASSERT_EQ(shop->listItemObj.size(), 3u);
  EXPECT_EQ(View(1, 2)->GetComponent<ItemController>()->priceText->text, "60");
  EXPECT_EQ(View(2, 0)->GetChild(1)->GetComponent<Image>()->sprite.name, "icon_6");
  EXPECT_EQ(View(2, 0)->GetComponent<ItemController>()->index, Vec2(2, 0));
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(Part(s)->activeSelf());
  EXPECT_TRUE(Locked(0, 0));
  EXPECT_FALSE(shop->btnUnlock->activeSelf());
}

TEST_F(ShopTest, TryOnShowsTheItemWithoutStoringAndReopeningUndoesIt) {
  Open();
  // Taken after opening, because the first opening itself writes the default record.
  const std::string record = store->GetString("skin_stage");
  Tap(0, 1);
  EXPECT_TRUE(Part(0)->activeSelf());
  EXPECT_EQ(Part(0)->GetComponent<MeshRenderer>()->material, mats[1]);
  EXPECT_TRUE(shop->btnUnlock->activeSelf());
  EXPECT_TRUE(View(0, 1)->GetChild(2)->activeSelf());
  EXPECT_FLOAT_EQ(View(0, 1)->localScale().x, 1.1f);
  EXPECT_TRUE(engine->tweens().IsTweening(View(0, 1)->GetChild(3)));
  Tap(1, 0); // another row keeps its own selection
  EXPECT_TRUE(View(0, 1)->GetChild(2)->activeSelf());
  EXPECT_EQ(store->GetString("skin_stage"), record);

  Close();
  Open();
  EXPECT_FALSE(Part(0)->activeSelf());
  EXPECT_FALSE(View(0, 1)->GetChild(2)->activeSelf());
  EXPECT_FLOAT_EQ(View(0, 1)->localScale().x, 1.0f);
  EXPECT_FALSE(shop->btnUnlock->activeSelf());
}

TEST_F(ShopTest, BuyingWithEnoughCoinsStoresTheItemAsBoughtAndWorn) {
  store->SetInt("key_coin", 50); // exactly the price of scarf 1
  Open();
  // Another item of the same row is tried first, so the unlock must follow the latest selection:
  // item 1 is sold and item 0 stays locked.
  Tap(1, 0);
  Tap(1, 1);
  shop->UnlockSkin();
  EXPECT_EQ(store->GetInt("key_coin"), 0);
  EXPECT_EQ(shop->shopCoin->text, "0");
  EXPECT_FALSE(shop->btnUnlock->activeSelf());
  ShopController::SkinObject stored;
  ASSERT_TRUE(ShopController::SkinObject::Parse(store->GetString("skin_stage"), stored));
  EXPECT_EQ(stored.listSkinComponent[1].listBought, std::vector<int>{1});
  EXPECT_TRUE(stored.listSkinComponent[1].isUse);
  EXPECT_EQ(stored.listSkinComponent[1].indexDefault, 1);
  EXPECT_FALSE(Locked(1, 1));
  EXPECT_FALSE(View(1, 1)->GetChild(3)->activeSelf());
  EXPECT_TRUE(Worn(1, 1));
  EXPECT_TRUE(Locked(1, 0));
  EXPECT_EQ(Part(1)->GetComponent<MeshRenderer>()->material, mats[4]);
  EXPECT_TRUE(toasts().empty());

  // Tapping the worn item takes it off and back on; the record follows.
  Tap(1, 1);
  EXPECT_FALSE(Worn(1, 1));
  EXPECT_FALSE(Part(1)->activeSelf());
  ASSERT_TRUE(ShopController::SkinObject::Parse(store->GetString("skin_stage"), stored));
  EXPECT_FALSE(stored.listSkinComponent[1].isUse);
  Tap(1, 1);
  EXPECT_TRUE(Worn(1, 1));
  EXPECT_TRUE(Part(1)->activeSelf());

  // A stray second unlock of the bought item charges nothing.
  store->SetInt("key_coin", 100);
  // The 100 coins went straight into the store, so the shop is told to read them; a balance of 0
  // left from the purchase then cannot be the reason that nothing is charged.
  shop->UpdateCoin();
  shop->UnlockSkin();
  EXPECT_EQ(store->GetInt("key_coin"), 100);
}

TEST_F(ShopTest, BuyingWithoutEnoughCoinsShowsTheToastAndChangesNothing) {
  // One coin short of the price, the highest balance that must still be refused.
  store->SetInt("key_coin", 89);
  Open();
  const std::string record = store->GetString("skin_stage");
  Tap(2, 2); // costs 90
  shop->UnlockSkin();
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_EQ(toasts()[0], "Sorry, you do not have enough coin!");
  EXPECT_EQ(store->GetInt("key_coin"), 89);
  EXPECT_EQ(shop->currentCoin, 89);
  EXPECT_EQ(store->GetString("skin_stage"), record);
  EXPECT_TRUE(shop->btnUnlock->activeSelf());
  EXPECT_TRUE(Locked(2, 2));
}

TEST_F(ShopTest, ItemButtonsAndUnlockButtonAreWired) {
  store->SetInt("key_coin", 10);
  Open();
  // A queued click is handled by the next frame, hence one frame after each. The first click has
  // to bring up the unlock button before the second can press it.
  engine->QueueClick(View(0, 0)->GetComponent<Button>());
  Frames(1);
  EXPECT_TRUE(shop->btnUnlock->activeSelf());
  engine->QueueClick(shop->btnUnlock->GetComponent<Button>());
  Frames(1);
  EXPECT_EQ(store->GetInt("key_coin"), 0);
  EXPECT_TRUE(Worn(0, 0));
}

// The reward flow stores a grant whole when it is confirmed (reward_test.cpp); the shop's
// count-up only shows it arriving.
TEST_F(ShopTest, RewardCountUpShowsTheStoredGrantArrivingCoinByCoin) {
  store->SetInt("key_coin", 5);
  Open();
  store->AddInt("key_coin", 12);
  // Drops the entries made by the test's own writes, 5 and then 17, so that only the count-up
  // could add more.
  store->coinWrites.clear();
  shop->GetReward();
  std::vector<std::string> shown;
  for (int frame = 0; frame < 40; ++frame) {
    // Sampled before each frame and kept only on change. The first sample is already 6, as
    // GetReward shows one step at once; the other eleven coins take eleven frames, and the rest of
    // the 40 would catch a count that runs past 17.
    if (shown.empty() || shown.back() != shop->shopCoin->text) shown.push_back(shop->shopCoin->text);
    Frames(1);
  }
  std::vector<std::string> oneByOne;
  for (int coins = 6; coins <= 17; ++coins) oneByOne.push_back(std::to_string(coins));
  EXPECT_EQ(shown, oneByOne) << "one coin a frame, from the balance on show to the stored one";
  EXPECT_TRUE(store->coinWrites.empty()) << "the count-up writes nothing";
  EXPECT_EQ(shop->routineCount(), 0);

  // A second grant during a count-up carries it on to the new balance.
  store->AddInt("key_coin", 10);
  shop->GetReward();
  // Four frames leave the count between 17 and 27 when the next grant comes. The stored balance is
  // then 17 + 10 + 11 = 38.
  Frames(4);
  store->AddInt("key_coin", 11);
  shop->GetReward();
  Frames(40);
  EXPECT_EQ(shop->shopCoin->text, "38");
  EXPECT_EQ(shop->routineCount(), 0);

  // With the screen closed there is nothing to count: the lobby shows the balance at once.
  Close();
  store->AddInt("key_coin", 13);
  shop->GetReward();
  EXPECT_EQ(shop->currentCoin, 51);
}

TEST_F(ShopTest, ClosingOrBuyingDuringTheCountUpShowsTheStoredBalance) {
  // Both passes share one fixture, so each ends with the shop closed and starts by writing the
  // balance back to 30.
  for (bool buy : {false, true}) {
    SCOPED_TRACE(buy ? "buying" : "closing");
    store->SetInt("key_coin", 30);
    Open();
    store->AddInt("key_coin", 15);
    shop->GetReward();
    Frames(3);
    ASSERT_LT(shop->currentCoin, 45) << "still counting";
    if (buy) {
      Tap(0, 2); // 30 coins: more than the balance on show once it was 30, less than the stored 45
      shop->UnlockSkin();
      // 45 - 30 = 15: the price comes off the stored balance, not the one on show.
      EXPECT_EQ(store->GetInt("key_coin"), 15);
      EXPECT_EQ(shop->shopCoin->text, "15");
      Frames(30);
      EXPECT_EQ(shop->shopCoin->text, "15") << "the count-up does not go on from before the purchase";
      Close();
    } else {
      Close();
      EXPECT_EQ(shop->shopCoin->text, "45");
      Frames(30);
      EXPECT_EQ(store->GetInt("key_coin"), 45) << "nothing counted twice";
      Open();
      EXPECT_EQ(shop->shopCoin->text, "45");
      Frames(30);
      EXPECT_EQ(store->GetInt("key_coin"), 45) << "the count-up does not come back";
      Close();
    }
  }
}

TEST_F(ShopTest, BodyArrowsWrapAround) {
  Open();
  // With two looks, stepping back from the first lands on the second, and stepping on returns to
  // the first.
  shop->PreviousSkin();
  EXPECT_EQ(shop->textNumofSkin->text, "2/2");
  EXPECT_EQ(shop->CatPreview->material, shop->catMatPreview[1]);
  shop->NextSkin();
  EXPECT_EQ(shop->textNumofSkin->text, "1/2");
  const Quat before = shop->playerShop->localRotation();
  Frames(1);
  EXPECT_NE(shop->playerShop->localRotation(), before);
}

} // namespace
