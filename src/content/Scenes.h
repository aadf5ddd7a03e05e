#pragma once
// The game's two scenes: the bootstrap (build index 0) and the game scene (1).
class SceneManager;

inline constexpr int kBootstrapScene = 0;
inline constexpr int kGameScene = 1;

void RegisterScenes(SceneManager& scenes);
