#pragma once
// The game scene's stage views and what frames them: the lobby's preview cat on its
// lit stand (above the skin carousel, on the lobby and after a loss), the room the
// win's close-up fills (between the result and PLAY AGAIN) and the win's confetti.
// All of it is on the view layer: pictures only.
#include "platform/maths.h"

#include <vector>

class GameObject;
class SceneController;
class UiElement;

// The stand's view under `carousel` (shown and hidden with it, as the stand is):
// `stand` is the preview stand, `turntable` the model the rig turns (its local z is
// the spin axis), `above` the name fields whose bottom edge bounds the room.
GameObject* BuildPreviewStandView(GameObject& carousel, GameObject& stand, GameObject& turntable,
                                  const std::vector<GameObject*>& above);

// A layout-only element under `endScreen` that marks the room between `above` and
// `below` (the camera's win close-up fits the winner into it).
UiElement* BuildCloseUpFrame(GameObject& endScreen, GameObject& above, GameObject& below);

// Confetti over `player` and the celebration on `endScreen` that plays it on a win;
// the crown shown upright, turning on the head; the winner's `plate` lifted over it.
void BuildWinCelebration(GameObject& endScreen, GameObject& player, GameObject* crown, UiElement* plate);

// The shop's preview cat on its stand, in the room left of the items panel between
// the close button and the body arrows; it faces the eye most of the time as it turns.
GameObject* BuildShopStageView(GameObject& shopRoot);

// The light pool a stage view's cat stands in, and the view itself, filling `room`.
class StageView;
StageView* AddStage(GameObject& room, GameObject& stage, GameObject* anchor);
