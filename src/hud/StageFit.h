#pragma once
// Fits a stage view (its object's element) into the room the screen leaves for it:
// between the bottom edge of the element above and the top edge of the element
// below, centred over the one below, and clear of an element beside it. The room
// is worked out from the elements' anchors at the window's shape each frame, so a
// tall window gives the cat a tall room and a wide one a short, wide room.
#include "platform/maths.h"
#include "platform/scene.h"

#include <vector>

class Canvas;
class UiElement;

class StageFit : public Behaviour {
public:
  std::vector<GameObject*> above; // scene: the first one active in the hierarchy bounds the top
  GameObject* below = nullptr;    // scene: bounds the bottom; the room is centred on it
  GameObject* beside = nullptr;   // scene (optional): the room keeps left of its left edge
  float gap = 10.0f;              // reference pixels kept from each of them
  float maxHeight = 330.0f;       // reference pixels
  float widthPerHeight = 1.15f;   // the room's shape
  float minHeight = 60.0f;        // below this there is no room: the element keeps its size
  float lift = 0.0f;              // share of a taller room left under it (0: it sits on `below`)

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  Canvas* canvas_ = nullptr;
  UiElement* element_ = nullptr;
};
