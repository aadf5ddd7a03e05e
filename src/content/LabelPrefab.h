#pragma once
// The floating name labels: the bot label template, the holder that makes the 30
// bot labels, and the player's label. All of them belong under a full-screen
// canvas; the holder and the player label also need a ListName / UIManager among
// their ancestors (see hud/GenarateEnemyName.h, hud/PlayerName.h).
#include <memory>

class GameObject;

// One bot label: EnemyName on a point-sized element placed in screen pixels (a FloatingLabel plate);
// child 0 the name (Text) with the flag (Image) as its child 0, child 1 the skill gauge (the skill
// button's badge, filling from below).
std::unique_ptr<GameObject> MakeEnemyNameLabel();

// The label holder: a full-canvas panel with GenarateEnemyName using the template
// above. Its children (made when it is created) are the bot labels.
std::unique_ptr<GameObject> MakeEnemyNameHolder();

// The player's label: PlayerName on a full-canvas panel; child 0 the name (Text, a
// FloatingLabel plate that outranks the bots') with the flag as its child 0. The
// caller sets PlayerName::Player.
std::unique_ptr<GameObject> MakePlayerNameLabel();
