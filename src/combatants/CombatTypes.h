#pragma once
// Hit states, bot strategies, and the tags and layers the contact rules rely on.
#include <cstdint>

enum class PlayerState { NORMAL = 0, HITTED = 1 };
enum class EnemyState { NORMAL = 0, HITTED = 1 };
enum class Strategy { STRATEGY_POINT = 0, STRATEGY_OBJ = 1 };

namespace arena {
inline constexpr const char* kTagPlayer = "ballPlayer";
inline constexpr const char* kTagEnemy = "Enemy";
inline constexpr const char* kTagDead = "dead";              // dead volumes (triggers)
inline constexpr const char* kTagKillFloor = "destroyenemy"; // solid floor far below
inline constexpr int kLayerGround = 8;                       // platform, dead volumes
inline constexpr int kLayerCombatant = 9;                    // player and bots
inline constexpr uint32_t kMaskGround = 1u << kLayerGround;  // 256
inline constexpr uint32_t kMaskGroundAndCombatants = kMaskGround | (1u << kLayerCombatant); // 768
} // namespace arena
