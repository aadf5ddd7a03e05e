#pragma once
// One item of a shop row: knows its slot and item number and shows its price.
#include "platform/maths.h"
#include "platform/scene.h"
#include "platform/ui.h"

class ItemController : public Behaviour {
public:
  Vec2 index{0, 0}; // x = slot, y = item number
  int price = 0;
  Text* priceText = nullptr;

  void btnItemClicked();
  void OnSetPrice(int p);
};
