#pragma once
// The reward flow: confirming the reward dialog stores a grant of coins and shows a
// toast; half a second later the shop counts the grant up on screen.
#include "platform/scene.h"
#include "platform/timing.h"

class SceneController;

class AdsManager : public Behaviour {
public:
  // Missing until found, and again once the game scene it lived in is reloaded.
  Handle<SceneController> sceneController;

  void ShowReward();
  void buttonRewardCLick();
  void RewardRecieved();
  void buttonInterClick();
  RoutineFrame WaitToGetRerward(float t);
  void HandelAfterCloseInter();
  void FindScene();

  void OnStart() override;
};
