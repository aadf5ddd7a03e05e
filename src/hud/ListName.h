#pragma once
// The bot-name pool: hands out first names with no repeat between two clears.
#include "platform/scene.h"

#include <string>
#include <string_view>
#include <vector>

class ListName : public Behaviour {
public:
  ListName();

  // The pool, in its fixed order.
  std::vector<std::string> NameArray;
  // Working copy of the pool; draws are made from it.
  std::vector<std::string> Names;
  // Names handed out since the last ClearName.
  std::vector<std::string> listNameUsed;

  // A name not handed out since the last clear.
  std::string GenarateName();
  void ClearName();

protected:
  void OnCreate() override;
};
