#include "platform/navmesh.h"

#include "platform/engine.h"
#include "platform/physics.h"
#include "support/DiscMesh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr float kRadius = 8.5f; // a 17-unit disc

std::shared_ptr<CollisionMesh> Disc(float radius, int segments = 48) { return DiscMesh(radius, segments); }

struct Arena {
  Engine engine;
  Scene* scene = nullptr;
  GameObject* map = nullptr;
  NavMeshSurface* surface = nullptr;
  NavMeshAgent* agent = nullptr;
  explicit Arena(bool deterministic = true) : engine(Config(deterministic)) {
    engine.scenes().Register(1, "nav", [this](Scene& s) {
      map = s.CreateRoot("map");
      GameObject* floor = map->CreateChild("floor");
      floor->SetLayer(8);
      floor->AddComponent<MeshCollider>()->mesh = Disc(kRadius);
      surface = map->AddComponent<NavMeshSurface>();
      surface->layerMask = 1u << 8;
      // Far below and on another layer: not walked on.
      GameObject* kill = s.CreateRoot("killfloor");
      kill->SetLocalPosition(Vec3(0, -10, 0));
      kill->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);
      GameObject* bot = s.CreateRoot("bot");
      bot->SetLocalPosition(Vec3(-6, 0.5f, 0));
      agent = bot->AddComponent<NavMeshAgent>();
    });
    scene = engine.scenes().LoadSceneNow(1);
    surface->BuildNow();
  }
  static EngineConfig Config(bool deterministic) {
    EngineConfig c;
    c.deterministic = deterministic;
    return c;
  }
  void Place(const Vec3& p) { agent->gameObject().SetLocalPosition(p); }
};

bool OnMesh(NavMeshSurface& s, const Vec3& p) {
  Vec3 on;
  return s.SamplePosition(p, 0.05f, on);
}

TEST(NavMesh, PathAcrossThePlatformIsCompleteOnTheMesh) {
  Arena a;
  ASSERT_TRUE(a.surface->hasMesh());
  EXPECT_GT(a.surface->polygonCount(), 0);
  EXPECT_TRUE(a.agent->isOnNavMesh());
  NavPath path;
  ASSERT_TRUE(a.agent->CalculatePath(Vec3(6, 0.5f, 2), path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.cornerCount, 2);
  EXPECT_NEAR(path.corner(0).x, -6.0f, 0.01f);
  EXPECT_NEAR(path.corner(path.cornerCount - 1).x, 6.0f, 0.01f);
  EXPECT_NEAR(path.corner(path.cornerCount - 1).z, 2.0f, 0.01f);
  for (int i = 0; i < path.cornerCount; ++i) {
    EXPECT_NEAR(path.corner(i).y, 0.0f, 0.25f);
    EXPECT_TRUE(OnMesh(*a.surface, path.corner(i))) << i;
  }
}

TEST(NavMesh, OffTheMesh) {
  Arena a;
  NavPath path;
  // A target beyond the edge: the path stops at the closest point inside.
  ASSERT_TRUE(a.agent->CalculatePath(Vec3(20, 0.5f, 0), path));
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  const Vec3 last = path.corner(path.cornerCount - 1);
  EXPECT_NEAR(last.x, kRadius - 0.5f, 0.4f); // the edge less the agent radius
  EXPECT_TRUE(OnMesh(*a.surface, last));

  NavHit hit;
  EXPECT_FALSE(a.agent->Raycast(Vec3(6, 0.5f, 0), hit));
  EXPECT_FALSE(hit.hit);
  EXPECT_TRUE(NavMesh::Raycast(*a.scene, Vec3(-6, 0.5f, 0), Vec3(20, 0.5f, 0), hit));
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.x, kRadius - 0.5f, 0.4f);

  // An agent beyond the edge is off the mesh and plans nothing.
  a.Place(Vec3(20, 0.5f, 0));
  EXPECT_FALSE(a.agent->isOnNavMesh());
  EXPECT_FALSE(a.agent->CalculatePath(Vec3(0, 0.5f, 0), path));
  EXPECT_EQ(path.status, NavPathStatus::Invalid);
  EXPECT_EQ(path.cornerCount, 0);
  // So is one that has fallen below it.
  a.Place(Vec3(0, -3, 0));
  EXPECT_FALSE(a.agent->isOnNavMesh());

  // Planning from the simulated position when the agent does not follow its object.
  a.agent->updatePosition = false;
  a.agent->SetNextPosition(Vec3(0, 0.5f, 0));
  EXPECT_TRUE(a.agent->isOnNavMesh());
}

// A corridor that turns back on itself: strips along x joined at alternate ends, so a
// walk from the first strip to the last bends twice at every join.
struct Zigzag {
  static constexpr int kStrips = 20;
  static constexpr float kLength = 8.0f, kWidth = 2.0f, kPitch = 3.0f; // a 1-unit gap between strips
  Engine engine;
  NavMeshSurface* surface = nullptr;
  NavMeshAgent* agent = nullptr;
  Zigzag() {
    engine.scenes().Register(1, "zigzag", [this](Scene& s) {
      GameObject* map = s.CreateRoot("map");
      auto slab = [&](const Vec3& centre, const Vec3& size) {
        GameObject* o = map->CreateChild("slab");
        o->SetLayer(8);
        o->SetLocalPosition(centre - Vec3(0, 0.5f, 0)); // top at y = 0
        o->AddComponent<BoxCollider>()->size = size;
      };
      for (int i = 0; i < kStrips; ++i) {
        slab({0, 0, StripZ(i)}, {kLength, 1, kWidth});
        if (i + 1 < kStrips) // the join to the next strip, at the right end, then the left
          slab({(i % 2 ? -1.0f : 1.0f) * (kLength - kWidth) * 0.5f, 0, StripZ(i) + kPitch * 0.5f},
               {kWidth, 1, kPitch});
      }
      surface = map->AddComponent<NavMeshSurface>();
      surface->layerMask = 1u << 8;
      agent = s.CreateRoot("walker")->AddComponent<NavMeshAgent>();
      agent->gameObject().SetLocalPosition({-2.5f, 0.5f, StripZ(0)});
    });
    engine.scenes().LoadSceneNow(1);
    surface->BuildNow();
  }
  static float StripZ(int i) { return kPitch * static_cast<float>(i); }
  // On the far half of strip i from where the walk enters it.
  static Vec3 InStrip(int i) { return {(i % 2 ? 2.5f : -2.5f), 0.5f, StripZ(i)}; }
};

TEST(NavMesh, APathWithMoreCornersThanItsBufferIsPartial) {
  Zigzag z;
  ASSERT_TRUE(z.surface->hasMesh());
  ASSERT_TRUE(z.agent->isOnNavMesh());
  NavPath path;
  // A few strips away: every corner fits, the walk ends on the target.
  ASSERT_TRUE(z.agent->CalculatePath(Zigzag::InStrip(3), path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_GT(path.cornerCount, 4) << "the corridor does not bend";
  EXPECT_NEAR(path.corner(path.cornerCount - 1).z, Zigzag::StripZ(3), 0.01f);

  // The last strip: two bends at every join take more corners than a path holds. What the
  // buffer took is the start of the walk, and it does not reach the target.
  ASSERT_TRUE(z.agent->CalculatePath(Zigzag::InStrip(Zigzag::kStrips - 1), path));
  EXPECT_EQ(path.cornerCount, NavPath::kMaxCorners);
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  EXPECT_NEAR(path.corner(0).z, Zigzag::StripZ(0), 0.01f);
  EXPECT_LT(path.corner(path.cornerCount - 1).z, Zigzag::StripZ(Zigzag::kStrips - 1) - 1.0f);
  for (int i = 1; i < path.cornerCount; ++i)
    EXPECT_GE(path.corner(i).z, path.corner(i - 1).z - 0.01f) << "corner " << i << " walks back";
}

TEST(NavMesh, BackgroundRebuildLandsOnAFixedFrame) {
  Arena a;
  a.engine.Frame(1 / 60.0f);
  const int version = a.surface->meshVersion();
  a.map->SetLocalScale(Vec3(0.3f, 1, 0.3f)); // edge now at 2.55
  a.surface->BuildInBackground();
  EXPECT_TRUE(a.surface->building());
  NavPath path;
  // Until the swap the old mesh answers.
  for (int f = 1; f < NavMeshSurface::kSwapDelayFrames; ++f) {
    a.engine.Frame(1 / 60.0f);
    EXPECT_EQ(a.surface->meshVersion(), version) << f;
    ASSERT_TRUE(a.agent->CalculatePath(Vec3(6, 0.5f, 0), path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
  }
  a.engine.Frame(1 / 60.0f);
  EXPECT_EQ(a.surface->meshVersion(), version + 1);
  EXPECT_FALSE(a.surface->building());
  EXPECT_FALSE(a.agent->isOnNavMesh()); // at x = -6, now beyond the edge
  a.Place(Vec3(0, 0.5f, 0));
  ASSERT_TRUE(a.agent->CalculatePath(Vec3(6, 0.5f, 0), path));
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  EXPECT_LT(path.corner(path.cornerCount - 1).x, 2.6f);
}

TEST(NavMesh, BackgroundRebuildOffTheFixedClock) {
  Arena a(/*deterministic=*/false);
  const int version = a.surface->meshVersion();
  a.map->SetLocalScale(Vec3(0.3f, 1, 0.3f));
  a.surface->BuildInBackground();
  for (int i = 0; i < 500 && a.surface->meshVersion() == version; ++i) {
    a.engine.Frame(1 / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(a.surface->meshVersion(), version + 1);
  Vec3 on;
  EXPECT_FALSE(a.surface->SamplePosition(Vec3(6, 0, 0), 0.5f, on));
}

// Questions repeat every frame and their answers are kept: the same point with a
// smaller box is a new question.
TEST(NavMesh, ARepeatedQuestionGetsItsOwnAnswer) {
  Arena a;
  Vec3 on;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_TRUE(a.surface->SamplePosition(Vec3(0, 0.4f, 0), 0.5f, on));
    EXPECT_FALSE(a.surface->SamplePosition(Vec3(0, 0.4f, 0), 0.1f, on));
    EXPECT_TRUE(a.surface->SamplePosition(Vec3(0, 0.4f, 0), 0.5f, on));
  }
}

// A refresh of the BuildNow geometry scaled evenly builds only for a scale level (10 %
// steps) not met before; it still lands on its frame, and every query answers in
// world units. Any other change of the geometry builds afresh.
TEST(NavMesh, EvenlyScaledRefreshesReuseMeshes) {
  Arena a;
  ASSERT_EQ(a.surface->buildCount(), 1);
  auto refresh = [&](const Vec3& scale) {
    a.map->SetLocalScale(scale);
    const int version = a.surface->meshVersion();
    a.surface->BuildInBackground();
    for (int f = 1; f < NavMeshSurface::kSwapDelayFrames; ++f) a.engine.Frame(1 / 60.0f);
    EXPECT_EQ(a.surface->meshVersion(), version) << "lands on its frame, built or not";
    a.engine.Frame(1 / 60.0f);
    EXPECT_EQ(a.surface->meshVersion(), version + 1);
  };
  struct Case {
    const char* what;
    Vec3 scale;
    int builds; // so far
    bool identity;
  };
  const Case cases[] = {
      {"a little smaller: the first mesh, scaled", {0.95f, 1, 0.95f}, 1, false},
      {"half the size: a mesh of its own", {0.5f, 1, 0.5f}, 2, false},
      {"back near the start", {0.97f, 1, 0.97f}, 2, false},
      {"half again, a little less", {0.49f, 1, 0.49f}, 2, false},
      {"uneven: built afresh", {0.5f, 1, 0.8f}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    refresh(c.scale);
    EXPECT_EQ(a.surface->buildCount(), c.builds);
    EXPECT_EQ(a.surface->placement().identity, c.identity);
    const float edge = kRadius * c.scale.x; // along +x
    // Near the edge the agent is on the mesh, past it not; paths and the line test
    // end at the eroded edge, all in world units.
    a.Place(Vec3(edge - 1.0f, 0.5f, 0));
    EXPECT_TRUE(a.agent->isOnNavMesh());
    a.Place(Vec3(edge + 0.3f, 0.5f, 0));
    EXPECT_FALSE(a.agent->isOnNavMesh());
    a.Place(Vec3(0, 0.5f, 0));
    NavPath path;
    ASSERT_TRUE(a.agent->CalculatePath(Vec3(edge - 1.5f, 0.5f, 0), path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.corner(path.cornerCount - 1).x, edge - 1.5f, 1e-3f);
    NavHit hit;
    EXPECT_TRUE(NavMesh::Raycast(*a.scene, Vec3(0, 0.5f, 0), Vec3(20, 0.5f, 0), hit));
    EXPECT_NEAR(hit.position.x, edge - 0.6f, 0.3f);
    EXPECT_NEAR(hit.distance, hit.position.x, 1e-3f);
    Vec3 on;
    EXPECT_TRUE(a.surface->SamplePosition(Vec3(edge - 1.0f, 0.3f, 0), 0.5f, on));
    EXPECT_NEAR(on.x, edge - 1.0f, 1e-3f);
    EXPECT_FALSE(a.surface->SamplePosition(Vec3(edge + 0.5f, 0.0f, 0), 0.5f, on));
  }
  // A new BuildNow is the new reference: its scaled copies reuse it.
  a.map->SetLocalScale(Vec3(0.5f, 1, 0.8f));
  a.surface->BuildNow();
  EXPECT_EQ(a.surface->buildCount(), 4);
  refresh(Vec3(0.49f, 1, 0.784f));
  EXPECT_EQ(a.surface->buildCount(), 4);
  EXPECT_FALSE(a.surface->placement().identity);
}

// Seeded targets, two separate engines: the same corners bit for bit.
std::vector<Vec3> SeededPaths() {
  Arena a;
  a.map->SetLocalScale(Vec3(0.8f, 1, 0.8f));
  a.surface->BuildInBackground();
  a.engine.Run(NavMeshSurface::kSwapDelayFrames, 1 / 60.0f);
  std::vector<Vec3> out;
  NavPath path;
  for (int i = 0; i < 20; ++i) {
    const Vec3 target(a.engine.random().Range(-9.0f, 9.0f), 0.5f, a.engine.random().Range(-9.0f, 9.0f));
    a.agent->CalculatePath(target, path);
    out.push_back(Vec3(static_cast<float>(path.status), static_cast<float>(path.cornerCount), 0));
    for (int c = 0; c < path.cornerCount; ++c) out.push_back(path.corner(c));
  }
  return out;
}

TEST(NavMesh, SameSeedSamePaths) {
  const auto first = SeededPaths();
  const auto second = SeededPaths();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
  EXPECT_GT(first.size(), 40u);
}

} // namespace
