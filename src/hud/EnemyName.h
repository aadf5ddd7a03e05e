#pragma once
// A bot's floating label: a generated name, a random flag and the bot's skill
// gauge, following an anchor point on the bot after every frame's movement.
//
// Layout: the label object itself is positioned (a UiElement placed in screen
// pixels); child 0 is the body (Text) whose child 0 is the flag
// (Image); child 1 is the cooldown gauge (Image with a fill amount).
#include "platform/scene.h"

class Camera;
class EnemyMovement;
class FloatingLabel;
class Image;
class ListName;
class Text;
class UiElement;

class EnemyName : public Behaviour {
public:
  GameObject* enemyTarget = nullptr;
  ListName* listNameScr = nullptr;
  EnemyMovement* enemyMovement = nullptr;
  // The camera the label projects with; found in the scene when not configured.
  Camera* camera = nullptr;

  // Binds the label to a bot's anchor and draws its name and flag.
  void UpdateNameAndEnemyTarget(GameObject* anchor);
  // Gauge fill from the bot's skill countdown.
  void UpdateTimeActiveSkill();

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  UiElement* element_ = nullptr;
  GameObject* body_ = nullptr;
  Text* nameText_ = nullptr;
  Image* flagImage_ = nullptr;
  Image* gauge_ = nullptr;
  FloatingLabel* plate_ = nullptr; // how far the bot stands, for the window to order plates by
  void FindParts();
};
