#include "promo/AdsManager.h"

#include "match/SceneController.h"
#include "match/SettingsKeys.h"
#include "platform/engine.h"
#include "platform/store.h"

namespace {
constexpr const char* kNoAds = "No Ads available, please try again later!";
constexpr const char* kOffline = "Please Check your internet connection";
constexpr int kRewardMin = 10, kRewardMax = 19; // coins of one grant
} // namespace

void AdsManager::OnStart() { FindScene(); }

void AdsManager::FindScene() {
  if (sceneController) return;
  // A reload destroys the old controller; the handle then reads as missing.
  if (GameObject* o = engine().scenes().FindObject("SceneController"))
    if (auto* controller = o->GetComponent<SceneController>()) sceneController = controller;
}

void AdsManager::ShowReward() {
  StartRoutine(WaitToGetRerward(0.5f));
  engine().device().ShowToast(engine().device().IsNetworkReachable() ? kNoAds : kOffline);
}

void AdsManager::buttonRewardCLick() { ShowReward(); }

void AdsManager::RewardRecieved() { StartRoutine(WaitToGetRerward(0.5f)); }

void AdsManager::buttonInterClick() {}

RoutineFrame AdsManager::WaitToGetRerward(float t) {
  FindScene();
  if (SceneController* controller = sceneController.get())
    if (controller->dialogMoreCoin) controller->dialogMoreCoin->SetActive(false);
  // The grant is stored whole now, as it is confirmed: a reload, a closed tab or a killed game
  // during the wait or the count-up keeps it. The shop then only shows it counting up.
  engine().store().AddInt(SettingsKeys::kCoin, engine().random().Range(kRewardMin, kRewardMax + 1));
  co_await WaitSeconds(t);
  // Looked up again: the game scene may have been reloaded while we waited.
  FindScene();
  if (SceneController* controller = sceneController.get()) controller->GetReward();
}

void AdsManager::HandelAfterCloseInter() {
  FindScene();
  if (SceneController* controller = sceneController.get()) controller->LoadScene();
}
