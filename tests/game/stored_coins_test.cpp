// Coins on a settings file the game shares: every change is added to what the file holds at
// that moment (another game on the same file pays in between), sums stop at the largest and
// smallest balance, and a confirmed reward is in the file whole before it is counted up.
#include "MatchFixture.h"

#include "platform/store.h"
#include "shop/ItemController.h"
#include "shop/ShopController.h"
#include "support/TestScratch.h"

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// One launch of the game on a settings file, with its own engine; several may run at once.
class Game {
public:
  explicit Game(const fs::path& file) {
    EngineConfig config;
    config.seed = 11;
    engine_ = std::make_unique<Engine>(config, PlatformServices{.store = OpenSqliteStore(file)});
    RegisterScenes(engine_->scenes());
    engine_->scenes().LoadSceneNow(kBootstrapScene);
    Step(2);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Frame(1.0f / 60.0f);
  }
  SceneController& controller() const {
    return *engine_->scenes().FindObject("SceneController")->GetComponent<SceneController>();
  }
  UIManager& hud() const { return *controller().uiManager; }
  ShopController& shop() const { return *controller().shopController->GetComponent<ShopController>(); }
  // A button of the game scene, pressed as a player presses it: delivered in the next frame.
  void Click(const std::string& name) {
    GameObject* o = nullptr;
    Scene* scene = engine_->scenes().GetSceneByBuildIndex(kGameScene);
    for (int r = 0; scene && r < scene->rootCount() && !o; ++r) o = scene->root(r)->FindInChildren(name);
    ASSERT_NE(o, nullptr) << name;
    engine_->QueueClick(o->GetComponent<Button>());
    Step();
  }
  // The shop's item (slot, item) tapped, then its unlock button.
  void Buy(int slot, int item) {
    shop()
        .listItemObj[static_cast<size_t>(slot)][static_cast<size_t>(item)]
        ->GetComponent<ItemController>()
        ->btnItemClicked();
    Click("UnlockButton");
  }
  int price(int slot, int item) const {
    return shop().listPrice[static_cast<size_t>(slot)][static_cast<size_t>(item)];
  }
  std::string shownInShop() const { return shop().shopCoin->text; }
  std::string shownInLobby() const { return hud().textCoinEnd->text; }
  Engine& engine() { return *engine_; }

private:
  std::unique_ptr<Engine> engine_;
};

class StoredCoins : public ::testing::Test {
protected:
  void SetUp() override { UseFile("settings.db"); }
  // A fresh install's settings file in the test's folder, the guide already seen.
  void UseFile(const std::string& name) {
    SceneController::ResetProcessFlagsForTests();
    file_ = testsupport::TestScratchDir() / name;
    OpenSqliteStore(file_)->SetString("guide", "guided");
  }
  void TearDown() override { SceneController::ResetProcessFlagsForTests(); }

  void StoreCoins(int coins) { OpenSqliteStore(file_)->SetInt("key_coin", coins); }
  // What a launch made now would read: the file as it is.
  int CoinsInTheFile() const { return OpenSqliteStore(file_)->GetInt("key_coin"); }

  fs::path file_;
};

} // namespace

TEST_F(StoredCoins, EveryChangeAddsToWhatTheFileHoldsWhileAnotherGamePaysInBetween) {
  StoreCoins(1000);
  Game a(file_), b(file_);
  int expected = 1000;

  // End-of-match payouts, each game's after the other's.
  b.hud().UpdateUiGameEnd(1, 3);
  expected += 21;
  a.hud().UpdateUiGameEnd(4, 2);
  expected += 4;
  EXPECT_EQ(CoinsInTheFile(), expected) << "a payout wrote back a total it held before the other game's";
  EXPECT_EQ(a.hud().textCoinEnd->text, std::to_string(expected)) << "the end screen shows the file's total";

  // A purchase in a shop opened before the other game paid.
  a.controller().OpenShop();
  a.Step();
  b.hud().UpdateUiGameEnd(1, 0);
  expected += 15;
  a.Buy(1, 1);
  expected -= a.price(1, 1);
  EXPECT_EQ(CoinsInTheFile(), expected) << "the purchase wrote back the balance the shop showed at opening";
  EXPECT_EQ(a.shownInShop(), std::to_string(expected));

  // A reward counted up while the other game pays.
  a.controller().ShowDialogMoreCoin();
  a.Step();
  const int beforeGrant = CoinsInTheFile();
  a.Click("BtnConfirm");
  a.Step(40); // the half-second delay and the first coins of the count-up
  b.hud().UpdateUiGameEnd(1, 1);
  a.Step(60);
  const int grant = CoinsInTheFile() - beforeGrant - 17;
  EXPECT_GE(grant, 10) << "the grant or the other game's payout was lost";
  EXPECT_LE(grant, 19);
  expected = CoinsInTheFile();

  // Back in the lobby, and in a game that was in its lobby all along: the file's total.
  a.Click("CloseButton");
  EXPECT_EQ(a.shownInLobby(), std::to_string(expected));
  b.controller().OpenShop();
  b.Step();
  EXPECT_EQ(b.shownInShop(), std::to_string(expected));
}

TEST_F(StoredCoins, SumsStopAtTheLargestBalance) {
  // 2147483640 + 21 would wrap around to -2147483635.
  struct Case {
    const char* what;
    int before;
  };
  for (const Case& c : {Case{"seven short of the largest", INT_MAX - 7}, Case{"the largest", INT_MAX}}) {
    SCOPED_TRACE(c.what);
    UseFile(std::to_string(c.before) + ".db");
    StoreCoins(c.before);
    {
      Game game(file_);
      game.hud().UpdateUiGameEnd(1, 3);
      EXPECT_EQ(CoinsInTheFile(), INT_MAX);
      EXPECT_EQ(game.hud().coinText->text, "+21");
      EXPECT_EQ(game.hud().textCoinEnd->text, std::to_string(INT_MAX));

      game.controller().OpenShop();
      game.controller().ShowDialogMoreCoin();
      game.Step();
      game.Click("BtnConfirm");
      game.Step(90);
      EXPECT_EQ(CoinsInTheFile(), INT_MAX) << "a reward at the top";
      EXPECT_EQ(game.shownInShop(), std::to_string(INT_MAX));

      game.Buy(0, 1);
      EXPECT_EQ(CoinsInTheFile(), INT_MAX - game.price(0, 1)) << "a purchase from the top";
      EXPECT_EQ(game.shownInShop(), std::to_string(INT_MAX - game.price(0, 1)));
    }
  }
}

TEST_F(StoredCoins, AConfirmedGrantIsInTheFileWholeBeforeItIsCounted) {
  StoreCoins(7);
  Game game(file_);
  game.controller().OpenShop();
  game.controller().ShowDialogMoreCoin();
  game.Step();
  game.Click("BtnConfirm");
  // A reload now, or at any frame of the count-up, finds the whole grant.
  const int granted = CoinsInTheFile() - 7;
  EXPECT_GE(granted, 10) << "the confirmed grant is not in the file";
  EXPECT_LE(granted, 19);
  bool sawCounting = false;
  for (int frame = 0; frame < 90; ++frame) {
    game.Step();
    const std::string shown = game.shownInShop();
    if (shown != "7" && shown != std::to_string(7 + granted)) sawCounting = true;
    ASSERT_EQ(CoinsInTheFile(), 7 + granted) << "frame " << frame << " of the count-up, showing " << shown;
  }
  EXPECT_TRUE(sawCounting) << "the count-up was not shown";
  EXPECT_EQ(game.shownInShop(), std::to_string(7 + granted));
}
