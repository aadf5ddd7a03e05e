#include "content/ArenaContent.h"

#include "arena/MapShapes.h"
#include "combatants/CombatTypes.h"
#include "combatants/TargetPoint.h"
#include "content/Palette.h"
#include "content/SimpleMeshes.h"
#include "content/art/Platforms.h"
#include "platform/navmesh.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

#include <string>

namespace {

constexpr float kNavCellSize = 0.3f;

GameObject* AddSlab(GameObject& parent, const char* name, const char* tag, int layer, float top,
                    float thickness, float extent, bool trigger) {
  GameObject* slab = parent.CreateChild(name);
  slab->SetTag(tag);
  slab->SetLayer(layer);
  slab->SetLocalPosition(Vec3(0.0f, top - thickness * 0.5f, 0.0f));
  auto* box = slab->AddComponent<BoxCollider>();
  box->size = Vec3(extent, thickness, extent);
  box->isTrigger = trigger;
  return slab;
}

// Markers in the floor's own units (the point containers scale like the floor); the
// height is in world units, as the containers scale x and z only: a sphere resting
// on the floor.
void AddMarkers(GameObject& group, const std::vector<Vec2>& points, const GameSceneConfig& config) {
  for (size_t k = 0; k < points.size(); ++k) {
    GameObject* marker = group.CreateChild("Point" + std::to_string(k));
    marker->SetLocalPosition(Vec3(points[k].x, config.combatantRadius, points[k].y));
  }
}
} // namespace

// A function of its own in every build (noinline: see the scene's parts in GameScene.cpp).
[[gnu::noinline]] ArenaParts BuildArena(GameObject& parent, const GameSceneConfig& config) {
  ArenaParts parts;
  const Palette& palette = Palette::Get(config);

  parts.mapGround = parent.CreateChild("MapGround");
  for (int i = 0; i < config.mapCount; ++i) {
    const MapShape shape = maps::ShapeAt(i);
    GameObject* map = parts.mapGround->CreateChild("Map" + std::to_string(i));
    map->SetLocalScale(Vec3(10.0f, 1.0f, 10.0f));
    GameObject* floor = map->CreateChild("Floor");
    floor->SetTag(arena::kTagGround);
    floor->SetLayer(arena::kLayerGround);
    floor->SetLocalScale(Vec3(8.5f, 1.0f, 8.5f));
    auto* collider = floor->AddComponent<PrismCollider>();
    collider->prism = maps::FloorSolid(shape);
    // Frictionless: the cats never roll (their heading is set by code), so with
    // friction a dead cat whose middle is already past the rim would stay perched
    // on the edge for good and the match could never be won.
    collider->friction = 0.0f;
    auto* renderer = floor->AddComponent<MeshRenderer>();
    renderer->mesh = maps::FloorMesh(shape);
    renderer->material = palette.floors[static_cast<size_t>(i) % palette.floors.size()];
    map->SetActive(i == 0);
    parts.maps.push_back(map);
  }
  // The walkable surface: only the floors, never the dead volume beside them.
  parts.navSurface = parts.mapGround->AddComponent<NavMeshSurface>();
  parts.navSurface->childrenOnly = true;
  parts.navSurface->layerMask = arena::kMaskGround;
  parts.navSurface->settings.agentRadius = config.combatantRadius;
  // Coarser than the default 0.2: the floors are flat and plain, the rim still
  // erodes by two cells (0.6), and a refresh builds in half the time.
  parts.navSurface->settings.cellSize = kNavCellSize;

  parts.point = parent.CreateChild("Point");
  parts.allPoint = parts.point->CreateChild("AllPoint");
  GameObject* spawn = parts.allPoint->CreateChild("TargetObj");
  GameObject* roam = parts.allPoint->CreateChild("GotargetObj");
  for (int i = 0; i < config.mapCount; ++i) {
    const MapShape shape = maps::ShapeAt(i);
    AddMarkers(*spawn->CreateChild("Map" + std::to_string(i)), maps::SpawnPoints(shape), config);
    AddMarkers(*roam->CreateChild("Map" + std::to_string(i)), maps::RoamPoints(shape), config);
  }
  parts.targetPoint = parts.allPoint->AddComponent<TargetPoint>();
  parts.targetPoint->TargetObj = spawn;
  parts.targetPoint->GotargetObj = roam;

  AddSlab(parent, "DeadZone", arena::kTagDead, arena::kLayerGround, config.deadSlabTop,
          config.deadSlabThickness, config.deadSlabExtent, /*trigger=*/true);
  AddSlab(parent, "KillFloor", arena::kTagKillFloor, arena::kLayerDefault, config.killFloorY, 1.0f,
          config.killFloorExtent,
          /*trigger=*/false);
  return parts;
}
