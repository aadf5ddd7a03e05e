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
  // The dialog sits on the shop screen, whose routine runs the count-up.
  void OpenDialog() {
    controller()->OpenShop();
    controller()->ShowDialogMoreCoin();
    Step();
    ASSERT_TRUE(controller()->dialogMoreCoin->activeInHierarchy());
  }
};
} // namespace

TEST_F(RewardTest, ConfirmClosesTheDialogToastsAndGrantsHalfASecondLater) {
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
    RunSeconds(0.4f);
    EXPECT_EQ(Coins(), before);
    RunSeconds(0.6f); // the delay and the count-up of at most 19 coins, one a frame
    EXPECT_GE(Coins() - before, 10);
    EXPECT_LE(Coins() - before, 19);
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
