#include "MatchFixture.h"

#include "promo/AdsManager.h"
#include "shop/ShopController.h"

namespace {
constexpr const char* kOnline = "No Ads available, please try again later!";
constexpr const char* kOffline = "Please Check your internet connection";

class RewardTest : public MatchFixture {
protected:
  int Coins() const { return engine->store().GetInt("key_coin"); }
  ShopController& shop() const { return *controller()->shopController->GetComponent<ShopController>(); }
  AdsManager& ads() const { return *engine->scenes().FindObject("AdsManager")->GetComponent<AdsManager>(); }
  // Frames until the shop's count-up shows `coins`, at most two seconds.
  bool StepUntilShown(int coins) {
    for (int i = 0; i < 120 && shop().currentCoin < coins; ++i) Step();
    return shop().currentCoin >= coins;
  }
  // The dialog sits on the shop screen, whose routine runs the count-up.
  void OpenDialog() {
    controller()->OpenShop();
    controller()->ShowDialogMoreCoin();
    Step();
    ASSERT_TRUE(controller()->dialogMoreCoin->activeInHierarchy());
  }
};
} // namespace

TEST_F(RewardTest, ConfirmClosesTheDialogToastsStoresTheGrantAndCountsItUpHalfASecondLater) {
  for (bool reachable : {true, false}) {
    SCOPED_TRACE(reachable);
    MakeEngine();
    device().reachable = reachable;
    Boot();
    OpenDialog();
    const int before = Coins();
    Click("BtnConfirm");
    EXPECT_FALSE(controller()->dialogMoreCoin->activeSelf());
    EXPECT_EQ(device().toasts, std::vector<std::string>{reachable ? kOnline : kOffline});
    // Stored whole as it is confirmed; shown after the delay.
    EXPECT_GE(Coins() - before, 10);
    EXPECT_LE(Coins() - before, 19);
    RunSeconds(0.4f);
    EXPECT_EQ(shop().shopCoin->text, std::to_string(before));
    RunSeconds(0.6f); // the delay and the count-up of at most 19 coins, one a frame
    EXPECT_EQ(shop().shopCoin->text, std::to_string(Coins()));
    EXPECT_EQ(shop().currentCoin, Coins());
  }
}

TEST_F(RewardTest, TwoConfirmationsGrantTwice) {
  Boot();
  OpenDialog();
  controller()->ShowReward();
  controller()->ShowReward();
  EXPECT_EQ(device().toasts.size(), 2u);
  RunSeconds(1.5f);
  EXPECT_GE(Coins(), 20);
  EXPECT_LE(Coins(), 38);
}

TEST_F(RewardTest, AfterAReloadTheGrantReachesTheNewScene) {
  Boot();
  OpenDialog();
  controller()->ShowReward();
  RunSeconds(1.0f);
  const int first = Coins();
  ASSERT_GE(first, 10);
  ASSERT_TRUE(ads().sceneController);

  Handle<SceneController> old = controller();
  controller()->LoadScene();
  Step(3);
  ASSERT_FALSE(old); // the controller the grant knew is gone
  ASSERT_NE(controller(), nullptr);
  OpenDialog();
  controller()->ShowReward();
  EXPECT_FALSE(controller()->dialogMoreCoin->activeSelf());
  EXPECT_EQ(ads().sceneController.get(), controller());
  RunSeconds(1.0f);
  EXPECT_GE(Coins() - first, 10);
  EXPECT_LE(Coins() - first, 19);
  EXPECT_EQ(shop().currentCoin, Coins());
}

TEST_F(RewardTest, ClosingTheShopDuringTheCountUpKeepsTheWholeGrant) {
  // The same seed draws the same grant: one run watches the count-up to its end,
  // the others end the shop screen three coins in, by its close button or by a
  // reload of the game scene.
  enum class End { LeftOpen, Closed, Reloaded };
  int granted[3] = {0, 0, 0};
  for (End end : {End::LeftOpen, End::Closed, End::Reloaded}) {
    SCOPED_TRACE(static_cast<int>(end));
    MakeEngine();
    engine->store().SetInt("key_coin", 7);
    Boot();
    OpenDialog();
    Click("BtnConfirm");
    ASSERT_TRUE(StepUntilShown(8));
    Step(2);
    if (end == End::Closed) {
      Click("CloseButton");
      ASSERT_FALSE(controller()->shopController->activeSelf());
      EXPECT_GE(Coins() - 7, 10) << "the promised coins are all there at once";
    } else if (end == End::Reloaded) {
      controller()->LoadScene();
      Step(3);
      EXPECT_GE(Coins() - 7, 10) << "the promised coins are all there at once";
    }
    RunSeconds(1.0f);
    const int g = Coins() - 7;
    granted[static_cast<int>(end)] = g;
    EXPECT_GE(g, 10);
    EXPECT_LE(g, 19);
    if (end == End::LeftOpen) {
      EXPECT_EQ(shop().currentCoin, Coins());
      Click("CloseButton");
    }
    EXPECT_EQ(hud().textCoinEnd->text, std::to_string(Coins())) << "the lobby shows the new balance";
  }
  EXPECT_EQ(granted[1], granted[0]);
  EXPECT_EQ(granted[2], granted[0]);
}

TEST_F(RewardTest, AGrantConfirmedJustBeforeTheShopClosesShowsInTheLobby) {
  engine->store().SetInt("key_coin", 3);
  Boot();
  OpenDialog();
  Click("BtnConfirm");
  Click("CloseButton"); // before the half-second delay is over
  ASSERT_TRUE(hud().textCoinEnd->gameObject().activeInHierarchy());
  ASSERT_GE(Coins() - 3, 10);
  EXPECT_EQ(hud().textCoinEnd->text, std::to_string(Coins()));
  RunSeconds(1.0f);
  EXPECT_EQ(hud().textCoinEnd->text, std::to_string(Coins()));
  // Reopened, the shop shows the same balance.
  Click("BtnShop");
  EXPECT_EQ(shop().shopCoin->text, std::to_string(Coins()));
}
