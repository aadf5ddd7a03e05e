#pragma once
// Keeps the phone's screen from dimming while a match runs (from the end of the
// countdown until the end screen shows); the lobby, the shop and the end screen let
// it sleep as usual. Sits on the match controller's object and follows its flags.
#include "platform/scene.h"

class SceneController;

class ScreenAwake : public Behaviour {
protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override;

private:
  SceneController* controller_ = nullptr; // on the same object
  bool awake_ = false;                    // what the device was last told
  void Tell(bool awake);
};
