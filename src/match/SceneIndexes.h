#pragma once
// The game's two scenes by build index: the bootstrap (its persistent objects, the
// lobby) and the game scene the match plays in. content/Scenes.h registers their
// builders under these indexes.
inline constexpr int kBootstrapScene = 0;
inline constexpr int kGameScene = 1;
