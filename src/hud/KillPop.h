#pragma once
// "+1" over the player's cat when a kill is credited to it: it pops up large,
// settles, rises a little and fades, following the cat through the game camera as
// its name plate does, just above the plate. It watches the player's kill count, so
// nothing in the kill rules calls it.
//
// Layout: sits on an always-active holder; child 0 is the text (a Text placed in
// screen pixels), shown only while it pops.
#include "platform/scene.h"

class Camera;
class Infomation;
class Text;

class KillPop : public Behaviour {
public:
  GameObject* Player = nullptr; // scene
  Camera* camera = nullptr;     // found in the scene when not configured
  float seconds = 0.85f;        // the whole pop
  float lift = 38.0f;           // reference pixels above the top of the cat where it starts
  float rise = 36.0f;           // reference pixels it rises while it shows

  bool popping() const { return left_ > 0; }

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  Infomation* record_ = nullptr;
  GameObject* textObject_ = nullptr;
  Text* text_ = nullptr;
  int kills_ = 0;   // the player's kill count when last seen
  float left_ = 0;  // seconds of the pop left
  float alpha_ = 1; // the text's own alpha
  void Pop();
};
