#pragma once
// Every configured value of the game scene in one place. Lengths are world units
// (metres), times seconds, positions y-up; UI values are reference-canvas pixels.
// Tags and layers are not configured here: combatants/CombatTypes.h names them once.
#include "platform/maths.h"

#include <array>

struct GameSceneConfig {
  // --- combatants
  float combatantRadius = 0.5f; // sphere radius at scale 1
  float combatantMass = 1.0f;
  Vec3 playerStart{0.0f, 0.5f, 0.0f};
  float labelAnchorHeight = 0.9f; // the bots' label anchor (child 2) above the centre
  int funnyEffectCount = 3;       // kill celebrations per combatant

  // --- arena: one map per shape (disc, rounded square, hexagon, cross)
  int mapCount = 4;
  float deadSlabTop = -0.3f; // dead volume: a thin trigger slab just below the top
  float deadSlabThickness = 0.2f;
  float deadSlabExtent = 60.0f; // covers the whole arena area
  float killFloorY = -10.0f;    // inside the player's 20-unit fall ray
  float killFloorExtent = 200.0f;

  // --- effects (fixed pools: nothing is created during a match)
  int hitEffectCount = 6;
  int speedEffectCount = 4;
  int deadEffectCount = 8;
  int hitRingCount = 4;       // the player's bumps (picture only)
  int knockOffBurstCount = 3; // the player's knock-offs (picture only)

  // --- camera
  Vec3 cameraOffset{0.0f, 9.0f, -8.0f};
  Vec3 cameraStart{0.0f, 9.0f, -8.0f};
  Vec3 camViewOffset{0.0f, 0.0f, 2.0f};       // aim point ahead of the player
  Vec3 previewStandOffset{0.0f, -0.2f, 4.0f}; // in front of the camera, above the carousel counter
  float previewScale = 0.6f;

  // --- skins: eight body skins and three items per accessory slot (content/art/)
  // Shop prices in coins per slot and item (a match pays 2 per kill, 15 for a win).
  std::array<std::array<int, 3>, 3> prices{{{{20, 40, 60}}, {{15, 30, 45}}, {{10, 25, 40}}}};

  // --- HUD
  const char* startNameText = ""; // initial text of the start-screen name field
};

// The bootstrap scene's configured values.
struct BootstrapSceneConfig {
  int minEnemy = 12; // bots per fight: drawn from [minEnemy, maxEnemy)
  int maxEnemy = 13;
};
