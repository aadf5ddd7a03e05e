#pragma once
// The player's floating label: the stored player name and the flag of the
// device language, riding half a unit above the player.
//
// Layout: child 0 is the body (Text, placed in screen pixels);
// the body's child 0 is the flag (Image).
#include "platform/scene.h"

class Camera;
class FloatingLabel;
class Image;
class Text;
class UIManager;
class UiElement;

class PlayerName : public Behaviour {
public:
  GameObject* Player = nullptr;
  UIManager* uiManager = nullptr;
  // The camera the label projects with; found in the scene when not configured.
  Camera* camera = nullptr;

  // Name text and flag, once per match.
  void UpdateName();

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  GameObject* body_ = nullptr;
  UiElement* bodyElement_ = nullptr;
  Text* nameText_ = nullptr;
  Image* flagImage_ = nullptr;
  FloatingLabel* plate_ = nullptr; // how far the player stands, for the window to order plates by
  void FindParts();
};
