#include "platform/engine.h"
#include "platform/navmesh.h"
#include "platform/physics.h"
#include "support/PrismMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A plus sign with arms two wide and three long: notches a convex test would fill.
std::vector<Vec2> Plus() {
  return {{1, -3}, {1, -1}, {3, -1}, {3, 1},   {1, 1},   {1, 3},
          {-1, 3}, {-1, 1}, {-3, 1}, {-3, -1}, {-1, -1}, {-1, -3}};
}

std::vector<Vec2> Ring(float radius, int corners) {
  std::vector<Vec2> out;
  for (int i = 0; i < corners; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
    out.push_back(radius * Vec2(std::cos(a), std::sin(a)));
  }
  return out;
}

float Area(const std::vector<Vec2>& p) {
  float area = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += p[j].x * p[i].y - p[i].x * p[j].y;
  return 0.5f * area;
}

struct World {
  Engine engine;
  Scene* scene = nullptr;
  explicit World(std::function<void(Scene&)> build) {
    engine.scenes().Register(1, "prism", std::move(build));
    scene = engine.scenes().LoadSceneNow(1);
  }
  void Run(int steps) { engine.Run(steps, kStep); }
};

// A seeded stream of floats in [lo, hi], independent of the engine's own.
struct Draws {
  uint32_t state = 12345;
  float operator()(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

TEST(PrismShape, MakeTakesSimpleSolidsAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::vector<Vec2> outline;
    float top, bottom;
    bool made;
  };
  const Case cases[] = {
      {"a plus sign", Plus(), 0, -1, true},
      {"clockwise is taken too", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 1, 0, true},
      {"a repeated corner is dropped", {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 1, 0, true},
      {"two corners", {{0, 0}, {1, 0}}, 1, 0, false},
      {"no area", {{0, 0}, {1, 0}, {2, 0}}, 1, 0, false},
      {"a bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 1, 0, false},
      {"a corner touching an edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, 1, 0, false},
      {"not a number", {{0, 0}, {kNaN, 0}, {2, 2}}, 1, 0, false},
      {"bottom above top", {{0, 0}, {2, 0}, {2, 2}}, 0, 1, false},
      {"no thickness", {{0, 0}, {2, 0}, {2, 2}}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto prism = PrismShape::Make(c.outline, c.top, c.bottom);
    ASSERT_EQ(prism != nullptr, c.made);
    if (!prism) continue;
    // Counter-clockwise, and the top triangles face up and cover it exactly.
    const auto& p = prism->outline();
    EXPECT_GT(Area(p), 0.0f);
    float covered = 0;
    const auto& top = prism->topTriangles();
    for (size_t t = 0; t + 2 < top.size(); t += 3) {
      const Vec3 a(p[top[t]].x, 0, p[top[t]].y), b(p[top[t + 1]].x, 0, p[top[t + 1]].y),
          d(p[top[t + 2]].x, 0, p[top[t + 2]].y);
      const float up = glm::cross(b - a, d - a).y;
      EXPECT_GT(up, 0.0f);
      covered += 0.5f * up;
    }
    EXPECT_NEAR(covered, Area(p), 1e-4f * Area(p));
  }
}

// The prism and the same solid as triangles, at one pose on two layers: every ray
// finds the same face at the same distance, from above, below, the side, inside, and
// through the notches, turned, scaled unevenly and mirrored.
TEST(PrismCollider, RaysFindWhatTheSameSolidOfTrianglesFinds) {
  struct Pose {
    const char* what;
    std::vector<Vec2> outline;
    Vec3 scale;
    float yaw;
  };
  const Pose poses[] = {
      {"plus, uneven scale, turned", Plus(), {1.5f, 0.8f, 1.0f}, 30.0f},
      {"an L, turned", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, {1.0f, 1.0f, 1.2f}, 75.0f},
      {"disc of 72", Ring(3.0f, 72), {2.0f, 1.0f, 2.0f}, 10.0f},
  };
  for (const Pose& pose : poses) {
    SCOPED_TRACE(pose.what);
    const auto prism = PrismShape::Make(pose.outline, 0.0f, -0.6f);
    ASSERT_NE(prism, nullptr);
    World w([&](Scene& s) {
      for (int layer : {8, 10}) {
        GameObject* o = s.CreateRoot(layer == 8 ? "prism" : "mesh");
        o->SetLayer(layer);
        o->SetLocalPosition(Vec3(1, 2, -1));
        o->SetLocalRotation(maths::Yaw(pose.yaw));
        o->SetLocalScale(pose.scale);
        if (layer == 8) {
          o->AddComponent<PrismCollider>()->prism = prism;
        } else {
          o->AddComponent<MeshCollider>()->mesh = PrismMesh(*prism);
        }
      }
    });
    Draws draw;
    int hits = 0, rays = 0;
    for (int i = 0; i < 3000; ++i) {
      const Vec3 origin(draw(-6, 6), draw(0, 4), draw(-6, 6));
      // Straight down (the probes) for a third, any way for the rest.
      const Vec3 dir = i % 3 == 0 ? Vec3(0, -1, 0) : Vec3(draw(-1, 1), draw(-1, 1), draw(-1, 1));
      if (glm::length(dir) < 0.1f) continue;
      ++rays;
      RaycastHit a, b;
      const bool hitA = Physics::Raycast(*w.scene, origin, dir, a, Physics::kInfinity, 1u << 8);
      const bool hitB = Physics::Raycast(*w.scene, origin, dir, b, Physics::kInfinity, 1u << 10);
      ASSERT_EQ(hitA, hitB) << "ray " << i;
      if (!hitA) continue;
      ++hits;
      EXPECT_NEAR(a.distance, b.distance, 1e-3f) << "ray " << i;
      EXPECT_NEAR(glm::length(a.normal - b.normal), 0.0f, 1e-3f) << "ray " << i;
      EXPECT_EQ(a.object->name(), "prism");
    }
    EXPECT_GT(hits, 50);
    EXPECT_LT(hits, rays);
  }
}

// Mirrored by its object's scale, a prism is the mirrored solid (a mesh of triangles
// would turn inside out): the same hits as the outline mirrored by hand.
TEST(PrismCollider, AMirroredPrismIsTheMirroredSolid) {
  const std::vector<Vec2> l = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
  std::vector<Vec2> mirrored;
  for (const Vec2& p : l) mirrored.push_back({-p.x, p.y});
  World w([&](Scene& s) {
    GameObject* a = s.CreateRoot("scaled");
    a->SetLayer(8);
    a->SetLocalScale(Vec3(-2.0f, 1.0f, 1.0f));
    a->AddComponent<PrismCollider>()->prism = PrismShape::Make(l, 0.0f, -0.6f);
    GameObject* b = s.CreateRoot("drawn");
    b->SetLayer(10);
    b->SetLocalScale(Vec3(2.0f, 1.0f, 1.0f));
    b->AddComponent<PrismCollider>()->prism = PrismShape::Make(mirrored, 0.0f, -0.6f);
  });
  Draws draw;
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    const Vec3 origin(draw(-9, 1), draw(-1, 3), draw(-1, 4));
    const Vec3 dir(draw(-1, 1), draw(-1, 1), draw(-1, 1));
    RaycastHit a, b;
    const bool hitA = Physics::Raycast(*w.scene, origin, dir, a, Physics::kInfinity, 1u << 8);
    ASSERT_EQ(hitA, Physics::Raycast(*w.scene, origin, dir, b, Physics::kInfinity, 1u << 10)) << "ray " << i;
    if (!hitA) continue;
    ++hits;
    EXPECT_NEAR(a.distance, b.distance, 1e-3f) << "ray " << i;
    EXPECT_NEAR(glm::length(a.normal - b.normal), 0.0f, 1e-3f) << "ray " << i;
  }
  EXPECT_GT(hits, 50);
}

// A ball lands on the prism as on its triangles, reports the floor once with the
// normal pushing it up, and a box body rests on it too.
TEST(PrismCollider, BodiesRestOnItAndItReportsTheLanding) {
  struct Landing : Behaviour {
    int count = 0;
    Vec3 normal{0.0f};
    void OnCollision(const Contact& c) override {
      ++count;
      normal = c.normal;
    }
  };
  GameObject *ball = nullptr, *twin = nullptr, *box = nullptr;
  World w([&](Scene& s) {
    const auto prism = PrismShape::Make(Plus(), 0.0f, -1.0f);
    GameObject* floor = s.CreateRoot("floor");
    floor->SetLayer(8);
    floor->AddComponent<PrismCollider>()->prism = prism;
    GameObject* mesh = s.CreateRoot("meshfloor");
    mesh->SetLocalPosition(Vec3(20, 0, 0));
    mesh->AddComponent<MeshCollider>()->mesh = PrismMesh(*prism);
    for (auto [out, x] : {std::pair{&ball, 0.0f}, std::pair{&twin, 20.0f}}) {
      *out = s.CreateRoot(x == 0 ? "ball" : "twin");
      (*out)->SetLocalPosition(Vec3(x + 0.3f, 2.0f, 0.2f));
      (*out)->AddComponent<SphereCollider>();
      (*out)->AddComponent<Rigidbody>()->freezeRotation = true;
    }
    box = s.CreateRoot("box");
    box->SetLocalPosition(Vec3(0, 2.0f, 2.0f));
    box->AddComponent<BoxCollider>();
    box->AddComponent<Rigidbody>()->freezeRotation = true;
  });
  auto* landing = ball->AddComponent<Landing>();
  for (int i = 0; i < 100; ++i) {
    w.Run(1);
    // (Landing, the triangles let the ball sink in for a few steps: their contact waits
    // for the boxes to overlap; the prism's is there a step earlier, as a box's is.)
    if (i >= 40) {
      EXPECT_NEAR(ball->position().y, twin->position().y, 0.005f) << "step " << i;
    }
  }
  EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->position().y, 0.5f, 0.03f);
  EXPECT_EQ(landing->count, 1);
  EXPECT_NEAR(glm::length(landing->normal - Vec3(0, 1, 0)), 0.0f, 1e-3f);

  // Run both balls into the notch between two arms: off the edge together, both fall.
  for (int i = 0; i < 150; ++i) {
    for (GameObject* b : {ball, twin}) {
      auto* rb = b->GetComponent<Rigidbody>();
      rb->SetVelocity(Vec3(2.0f, rb->velocity().y, 2.0f));
    }
    w.Run(1);
  }
  EXPECT_LT(ball->position().y, -2.0f);
  EXPECT_LT(twin->position().y, -2.0f);
  EXPECT_NEAR(ball->position().x + 20.0f, twin->position().x, 0.25f);
  EXPECT_NEAR(ball->position().z, twin->position().z, 0.25f);
}

// Navigation walks the prism's top as it walks the same triangles: the same mesh.
TEST(PrismCollider, NavigationBuildsTheSameMeshAsFromTriangles) {
  std::vector<Vec3> corners[2];
  for (int kind = 0; kind < 2; ++kind) {
    NavMeshSurface* surface = nullptr;
    GameObject* bot = nullptr;
    World w([&](Scene& s) {
      GameObject* floor = s.CreateRoot("floor");
      floor->SetLayer(8);
      floor->SetLocalScale(Vec3(2.0f, 1.0f, 2.0f));
      const auto prism = PrismShape::Make(Plus(), 0.0f, -0.6f);
      if (kind == 0) {
        floor->AddComponent<PrismCollider>()->prism = prism;
      } else {
        floor->AddComponent<MeshCollider>()->mesh = PrismMesh(*prism);
      }
      surface = floor->AddComponent<NavMeshSurface>();
      bot = s.CreateRoot("bot");
      bot->SetLocalPosition(Vec3(-4.5f, 0.5f, 0));
      bot->AddComponent<NavMeshAgent>();
    });
    surface->BuildNow();
    ASSERT_TRUE(surface->hasMesh());
    NavPath path;
    // Round the corner into the arm ahead: the path bends at the notch.
    ASSERT_TRUE(bot->GetComponent<NavMeshAgent>()->CalculatePath(Vec3(0, 0.5f, 4.5f), path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_GE(path.cornerCount, 3);
    for (int c = 0; c < path.cornerCount; ++c) corners[kind].push_back(path.corner(c));
    corners[kind].push_back(Vec3(static_cast<float>(surface->polygonCount())));
  }
  EXPECT_EQ(corners[0], corners[1]);
}

TEST(PrismCollider, AColliderWithoutAShapeIsEmpty) {
  GameObject* ball = nullptr;
  World w([&](Scene& s) {
    s.CreateRoot("floor")->AddComponent<PrismCollider>(); // no prism: logged, nothing to hit
    ball = s.CreateRoot("ball");
    ball->SetLayer(9);
    ball->SetLocalPosition(Vec3(0, 1, 0));
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
  });
  w.Run(30);
  EXPECT_LT(ball->position().y, 0.0f);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(*w.scene, Vec3(0, 5, 0), Vec3(0, -1, 0), hit, Physics::kInfinity, 1u));
}

} // namespace
