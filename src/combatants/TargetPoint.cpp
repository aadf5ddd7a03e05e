/*
 * Sorts the scene's markers into one list per map at creation, then serves random positions from
 * the current map's lists. SetDefaultTargetAndGoTarget has to run after indexMap is set and before
 * points are requested, because it fills the two lists that the getters draw from.
 */
#include "combatants/TargetPoint.h"

#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <algorithm>

namespace {
// Appends one list per child, in child order, so the position in the result is the map index.
void CollectGroups(GameObject* root, std::vector<std::vector<GameObject*>>& out) {
  if (!root) return;
  for (int i = 0; i < root->childCount(); ++i) {
    GameObject* group = root->GetChild(i);
    std::vector<GameObject*> markers;
    markers.reserve(static_cast<size_t>(group->childCount()));
    for (int k = 0; k < group->childCount(); ++k) markers.push_back(group->GetChild(k));
    out.push_back(std::move(markers));
  }
}
} // namespace

void TargetPoint::InitTargetTranform() {
  CollectGroups(TargetObj, listTargetTranform);
  CollectGroups(GotargetObj, listGoTargetTranform);
  // Room for the largest map is set aside once: groups of 8, 12 and 10 markers reserve 12.
  size_t most = 0;
  for (const auto& g : listTargetTranform) most = std::max(most, g.size());
  targetPos.reserve(most);
  listPoint.reserve(most);
  most = 0;
  for (const auto& g : listGoTargetTranform) most = std::max(most, g.size());
  goTargetPos.reserve(most);
}

void TargetPoint::SetDefaultTargetAndGoTarget() {
  // Cleared before the check, so an invalid map leaves both lists empty and the getters answer
  // with the origin instead of another map's points.
  targetPos.clear();
  goTargetPos.clear();
  const int map = sceneController ? sceneController->indexMap : 0;
  if (map < 0 || map >= static_cast<int>(listTargetTranform.size()) ||
      map >= static_cast<int>(listGoTargetTranform.size())) {
    spdlog::error("target points: no point set for map {}", map);
    return;
  }
  const auto& spawn = listTargetTranform[static_cast<size_t>(map)];
  const auto& roam = listGoTargetTranform[static_cast<size_t>(map)];
  targetPos.assign(spawn.begin(), spawn.end());
  goTargetPos.assign(roam.begin(), roam.end());
}

Vec3 TargetPoint::getRandomTarget() {
  const int count = static_cast<int>(targetPos.size());
  if (count == 0) {
    spdlog::error("target points: map {} has no spawn point",
                  sceneController ? sceneController->indexMap : 0);
    return Vec3(0.0f);
  }
  // With every point taken the draw below would never end: start a new round.
  if (static_cast<int>(listPoint.size()) >= count) {
    spdlog::warn("target points: all {} spawn points taken; reusing them", count);
    listPoint.clear();
  }
  Random& random = engine().random();
  int index = random.Range(0, count);
  // Repeats until the index is new: with 4 points and 0 and 2 taken, only 1 or 3 ends the loop.
  // The reset above guarantees that a free index exists.
  while (std::find(listPoint.begin(), listPoint.end(), index) != listPoint.end())
    index = random.Range(0, count);
  listPoint.push_back(index);
  return targetPos[static_cast<size_t>(index)]->position();
}

// Nothing is recorded here, so several bots may be sent to the same point.
Vec3 TargetPoint::getRandomGotarget() {
  const int count = static_cast<int>(goTargetPos.size());
  if (count == 0) {
    spdlog::error("target points: map {} has no roaming point",
                  sceneController ? sceneController->indexMap : 0);
    return Vec3(0.0f);
  }
  return goTargetPos[static_cast<size_t>(engine().random().Range(0, count))]->position();
}
