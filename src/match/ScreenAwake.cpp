#include "match/ScreenAwake.h"

#include "match/SceneController.h"
#include "platform/device.h"
#include "platform/engine.h"

void ScreenAwake::OnCreate() { controller_ = GetComponent<SceneController>(); }

void ScreenAwake::OnUpdate() {
  const SceneController* c = controller_;
  Tell(c && c->isPLay && !c->isWin && !c->isGameOver);
}

// The scene goes (play again reloads it): its successor takes the screen again once
// its own match runs.
void ScreenAwake::OnDisable() { Tell(false); }

void ScreenAwake::Tell(bool awake) {
  if (awake == awake_) return;
  awake_ = awake;
  engine().device().KeepScreenAwake(awake);
}
