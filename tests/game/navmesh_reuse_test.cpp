// The arena's navigation mesh as the platform shrinks: refreshes reuse meshes made
// from the map's full-size geometry (queried in scaled coordinates) instead of building
// one every 50 frames, and the edge the bots stop at stays where a fresh build puts it.
#include "arena/MapShapes.h"
#include "content/ArenaContent.h"
#include "platform/engine.h"
#include "platform/navmesh.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kDirections = 72;
// A fresh build erodes the agent's radius (0.5) rounded up to whole cells of 0.3, and
// its voxels put its own edge up to 0.9 from that exact outline (0.24 on average): a
// reused mesh's edge, voxels of another size, may lie this far from a fresh build's.
constexpr float kFreshErosion = 0.6f;
constexpr float kTolerance = 0.8f;
constexpr float kMeanTolerance = 0.25f;

// The arena's maps alone, one of them active, its floor at the fight's size.
struct Arena {
  Engine engine;
  ArenaParts parts;
  Arena(int map, float floorScale) {
    engine.scenes().Register(1, "arena", [&](Scene& s) { parts = BuildArena(*s.CreateRoot("Arena"), {}); });
    engine.scenes().LoadSceneNow(1);
    for (int i = 0; i < static_cast<int>(parts.maps.size()); ++i)
      parts.maps[static_cast<size_t>(i)]->SetActive(i == map);
    parts.maps[static_cast<size_t>(map)]->GetChild(0)->SetLocalScale(Vec3(floorScale, 1.0f, floorScale));
    surface().BuildNow();
  }
  NavMeshSurface& surface() { return *parts.navSurface; }
  void Shrink(int map, float scale) {
    parts.maps[static_cast<size_t>(map)]->SetLocalScale(Vec3(scale, 1.0f, scale));
  }
  // A refresh as the arena asks for one, landed.
  void Refresh() {
    const int version = surface().meshVersion();
    surface().BuildInBackground();
    for (int i = 0; i <= NavMeshSurface::kSwapDelayFrames && surface().meshVersion() == version; ++i)
      engine.Frame(kDt);
    ASSERT_EQ(surface().meshVersion(), version + 1);
  }
  // How far from the middle a bot walking straight out finds the walkable edge.
  std::vector<float> Edge() {
    std::vector<float> out;
    Scene& scene = *engine.scenes().GetSceneByBuildIndex(1);
    for (int k = 0; k < kDirections; ++k) {
      const float a = 6.2831853f * (static_cast<float>(k) + 0.5f) / kDirections;
      const Vec3 from(0.0f, 0.5f, 0.0f), to(30.0f * std::cos(a), 0.5f, 30.0f * std::sin(a));
      NavHit hit;
      NavMesh::Raycast(scene, from, to, hit);
      out.push_back(std::hypot(hit.position.x, hit.position.z));
    }
    return out;
  }
};

// The exact edge: along each direction, where the floor's outline comes within
// `inset`.
std::vector<float> TrueEdge(int map, float k, float inset) {
  const auto outline = maps::Outline(maps::ShapeAt(map));
  auto boundary = [&](Vec2 p) {
    float best = 1e9f;
    for (size_t i = 0; i < outline.size(); ++i) {
      const Vec2 a = outline[i] * k, b = outline[(i + 1) % outline.size()] * k;
      const Vec2 ab = b - a;
      const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
      best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
  };
  std::vector<float> out;
  for (int j = 0; j < kDirections; ++j) {
    const float a = 6.2831853f * (static_cast<float>(j) + 0.5f) / kDirections;
    const Vec2 d(std::cos(a), std::sin(a));
    float t = 0;
    while (boundary(d * t) > inset && t < 30) t += 0.005f;
    out.push_back(t);
  }
  return out;
}

float MeanGap(const std::vector<float>& a, const std::vector<float>& b) {
  float sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
  return sum / static_cast<float>(a.size());
}

float MaxGap(const std::vector<float>& a, const std::vector<float>& b) {
  float gap = 0;
  for (size_t i = 0; i < a.size(); ++i) gap = std::max(gap, std::fabs(a[i] - b[i]));
  return gap;
}

// Every map, shrinking from 10 to 3 as a fight does: each refresh is served by a mesh
// built, at most 5 % larger, as a fresh build would make it, shrunk to fit. Its edge
// lies within kTolerance of a fresh build's at the same size on every direction and
// within kMeanTolerance on average, and sits as far inside the exact outline as the
// fresh build's does; a dozen builds serve the whole shrink instead of one per refresh.
TEST(NavMeshReuse, TheShrinkingEdgeStaysWhereAFreshBuildPutsIt) {
  for (int map = 0; map < maps::kShapeCount; ++map) {
    SCOPED_TRACE(map);
    const float floorScale = 8.0f + 0.3f * static_cast<float>(map); // within the fight's [8, 9]
    Arena reused(map, floorScale);
    const int builds = reused.surface().buildCount();
    float worst = 0, inside = 0, freshInside = 0;
    int refreshes = 0;
    for (float scale = 9.9f; scale > 3.0f; scale -= 0.35f, ++refreshes) {
      reused.Shrink(map, scale);
      reused.Refresh();
      Arena fresh(map, floorScale);
      fresh.Shrink(map, scale);
      fresh.surface().BuildNow();
      const auto edge = reused.Edge(), freshEdge = fresh.Edge();
      const auto exact = TrueEdge(map, floorScale * scale, kFreshErosion);
      const float gap = MaxGap(edge, freshEdge);
      worst = std::max(worst, gap);
      EXPECT_LE(gap, kTolerance) << "scale " << scale;
      EXPECT_LE(MeanGap(edge, freshEdge), kMeanTolerance) << "scale " << scale;
      for (size_t k = 0; k < edge.size(); ++k) {
        inside += exact[k] - edge[k];
        freshInside += exact[k] - freshEdge[k];
      }
      EXPECT_FALSE(reused.surface().placement().identity);
      EXPECT_FLOAT_EQ(reused.surface().placement().scale, scale / 10.0f);
    }
    // How far inside the exact outline the bots stop, on average: as with fresh builds.
    const float samples = static_cast<float>(refreshes * kDirections);
    EXPECT_NEAR(inside / samples, freshInside / samples, 0.05f);
    RecordProperty("worst_edge_gap_map" + std::to_string(map), std::to_string(worst));
    EXPECT_LE(reused.surface().buildCount() - builds, 12) << refreshes << " refreshes";
  }
}

} // namespace
