#include "promo/AdsManager.h"

#include "match/SceneController.h"
#include "platform/engine.h"

namespace {
constexpr const char* kNoAds = "No Ads available, please try again later!";
constexpr const char* kOffline = "Please Check your internet connection";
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
  co_await WaitSeconds(t);
  // Looked up again: the game scene may have been reloaded while we waited.
  FindScene();
  if (SceneController* controller = sceneController.get()) controller->GetReward();
}

void AdsManager::HandelAfterCloseInter() {
  FindScene();
  if (SceneController* controller = sceneController.get()) controller->LoadScene();
}
