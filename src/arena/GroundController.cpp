/*
 * Runs one fight's platform through two phases. GetRandomMap undoes the last shrink, activates one
 * map, sizes and colours it and builds the navigation mesh; ActiveScale then arms needScale. From
 * there OnPhysicsStep shrinks the map and its markers while OnUpdate counts frames between
 * navigation refreshes, both idle until the flag is set. ActiveScale reads the indexMap that
 * GetRandomMap stores, so the draw has to come first.
 */
#include "arena/GroundController.h"

#include "match/GameManager.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/navmesh.h"
#include "platform/render.h"

void GroundController::ResetMap() {
  const Vec3 full(kMapScale, 1.0f, kMapScale);
  if (MapGround)
    for (int i = 0; i < MapGround->childCount(); ++i) MapGround->GetChild(i)->SetLocalScale(full);
  if (AllPoint)
    for (int i = 0; i < AllPoint->childCount(); ++i) AllPoint->GetChild(i)->SetLocalScale(full);
}

void GroundController::GetRandomMap(int num) {
  if (!MapGround || Map.empty()) return;
  ResetMap();
  if (AllPoint && point) {
    AllPoint->SetParent(point, /*worldPositionStays=*/true);
    AllPoint->SetLocalScale({kMapScale, 1.0f, kMapScale});
  }
  const int mapCount = static_cast<int>(Map.size());
  int c = engine().random().Range(0, mapCount);
  if (c != lastMap) {
    // A first draw other than the last map is drawn again; the previous map may come back.
    c = engine().random().Range(0, mapCount);
    lastMap = c;
  }
  for (int i = 0; i < MapGround->childCount(); ++i) MapGround->GetChild(i)->SetActive(i == c);
  MapPlay = Map[static_cast<size_t>(c)];
  if (sceneController) sceneController->indexMap = c;
  const float y = MapPlay->localScale().y;
  MapPlay->SetLocalScale({kMapScale, y, kMapScale});
  RandomScale(num);
  if (auto* manager = GetComponent<GameManager>())
    if (auto* renderer = MapPlay->GetComponentInChildren<MeshRenderer>())
      renderer->material = manager->RandomMapMaterial();
  // Takes the height the map has now, so the snap at the end of the shrink changes its width only.
  finalSize = {kFinalScale, MapPlay->localScale().y, kFinalScale};
  // Built last, because the mesh has to match the map and floor scale chosen above.
  if (navSurface) navSurface->BuildNow();
}

void GroundController::RandomScale(int num) {
  const float s = num <= 14 ? engine().random().Range(8.0f, 9.0f) : engine().random().Range(9.0f, 10.0f);
  if (MapPlay && MapPlay->childCount() > 0) MapPlay->GetChild(0)->SetLocalScale({s, 1.0f, s});
  if (AllPoint)
    for (int i = 0; i < AllPoint->childCount(); ++i) AllPoint->GetChild(i)->SetLocalScale({s, 1.0f, s});
}

void GroundController::ActiveScale() {
  if (AllPoint && AllPoint->childCount() > 1 && sceneController) {
    GameObject* groups = AllPoint->GetChild(1);
    for (int i = 0; i < groups->childCount(); ++i)
      groups->GetChild(i)->SetActive(i == sceneController->indexMap);
  }
  needScale = true;
}

void GroundController::OnPhysicsStep() {
  if (!needScale || !MapPlay || (sceneController && sceneController->isWin)) return;
  // Shrinks the parent, not the floor child sized by RandomScale, so the floor keeps its random
  // proportion. At the default 0.002 a step, going from 10 to 3 takes about 3500 physics steps.
  MapPlay->SetLocalScale(MapPlay->localScale() - reduceSize);
  if (AllPoint) AllPoint->SetLocalScale(AllPoint->localScale() - reduceSize);
  if (MapPlay->localScale().x <= kFinalScale) {
    MapPlay->SetLocalScale(finalSize);
    if (AllPoint) AllPoint->SetLocalScale(finalSize);
    needScale = false;
  }
}

void GroundController::OnUpdate() {
  if (!needScale) return;
  // The initial count of 100 makes the first shrinking frame refresh at once. It leaves that frame
  // at 1 and reaches 50 again fifty frames later.
  if (count >= kRefreshFrames) {
    count = 0;
    if (navSurface) navSurface->BuildInBackground();
  }
  ++count;
}
