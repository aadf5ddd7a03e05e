#pragma once
// Hit states, bot strategies, and the tags and layers the contact rules rely on: the
// one place they are spelled, for the content that sets them and the behaviours and
// ray masks that read them.
#include <cstdint>

enum class PlayerState { NORMAL = 0, HITTED = 1 };
enum class EnemyState { NORMAL = 0, HITTED = 1 };
enum class Strategy { STRATEGY_POINT = 0, STRATEGY_OBJ = 1 };

namespace arena {
inline constexpr const char* kTagPlayer = "ballPlayer";
inline constexpr const char* kTagEnemy = "Enemy";
inline constexpr const char* kTagDead = "dead";              // dead volumes (triggers)
inline constexpr const char* kTagKillFloor = "destroyenemy"; // solid floor far below
inline constexpr const char* kTagGround = "ground";          // the platform's floor
inline constexpr int kLayerDefault = 0;                      // the kill floor: found by tag
inline constexpr int kLayerGround = 8;                       // platform, dead volumes
inline constexpr int kLayerCombatant = 9;                    // player and bots
// What only shows something (hit rings, bursts, pop-ups, the skill button's
// countdown): no collider, no state of play. The seeded run's state hash leaves
// these objects out, so how a hit looks can change without changing what a run is.
inline constexpr int kLayerPictureOnly = 31;
inline constexpr uint32_t kMaskGround = 1u << kLayerGround;                                 // 256
inline constexpr uint32_t kMaskGroundAndCombatants = kMaskGround | (1u << kLayerCombatant); // 768
} // namespace arena
