#pragma once
// The player and the bot template. Both are spheres on the combatant layer with the
// child layout the behaviours rely on:
//   bot:    0 model (body renderer) > 0 accessory holder > hat, scarf, nose
//           1 kill-celebration effects, 2 label anchor
//   player: 0 model (body renderer), 1 kill-celebration effects,
//           2 skin > 0 parts > hat, scarf, nose, 3 label anchor, 4 win crown
#include "content/GameSceneConfig.h"

#include <memory>

class GameObject;

std::unique_ptr<GameObject> MakeBot(const GameSceneConfig& config);
std::unique_ptr<GameObject> MakePlayer(const GameSceneConfig& config);
// Three part objects (hat, scarf, nose) under `holder`, in slot order.
void AddSkinParts(GameObject& holder);
