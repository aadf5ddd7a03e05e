#pragma once
// The game's two scenes: the bootstrap (build index 0) and the game scene (1), their
// indexes the match's (match/SceneIndexes.h).
#include "match/SceneIndexes.h"

class SceneManager;

void RegisterScenes(SceneManager& scenes);
