#pragma once
// The game scene's main canvas: lobby, guide, in-match HUD, end screen, settings
// panel and the drag layer, wired to the match controller and the HUD.
#include "content/GameSceneConfig.h"

class GameObject;
class PlayerMovement;
class SceneController;
class UIManager;

// Builds the canvas under `parent` and fills the controller's and the HUD's scene
// references. `player` is the player object (its label and its drag steering).
GameObject* BuildGameHud(GameObject& parent, const GameSceneConfig& config, SceneController& controller,
                         UIManager& hud, GameObject& player);
