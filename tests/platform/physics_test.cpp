/*
 * Drives the physics world through a real engine and scene and checks rays, contact and trigger
 * callbacks, body settings and repeatability. Each test builds its own world from a lambda that
 * runs while the scene loads and fills pointers held by the test, so those pointers are ready once
 * the world is constructed. Between runs a test moves objects, sets velocities or changes layers,
 * then steps the engine and compares positions, ray results or what the recorders gathered. Most
 * expected numbers follow from two sizes: a ball has radius 0.5 at scale 1 and the platform's top
 * is at y = 0, so a ball at rest has its centre at y = 0.5.
 */
#include "platform/physics.h"
#include "support/DiscMesh.h"

#include "platform/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 0.02f; // one physics step per frame

// Records what the engine delivers to its object.
class Recorder : public Behaviour {
public:
  // Holds copies of the name and vectors, so a record stays readable after the callback has
  // returned and the other object has been deactivated.
  struct Hit {
    std::string other;
    Vec3 normal;
    Vec3 point;
  };
  std::vector<Hit> collisions;
  std::vector<std::string> triggers;
  std::function<void(const Contact&)> onCollision;
  void OnCollision(const Contact& c) override {
    // A contact may carry no points; the record then stores the zero vector instead of reading
    // point 0.
    collisions.push_back({c.otherObject().name(), c.normal, c.pointCount > 0 ? c.point(0) : Vec3(0.0f)});
    // Runs after the record is stored, so a callback that deactivates objects still leaves its own
    // contact counted.
    if (onCollision) onCollision(c);
  }
  void OnTriggerEnter(const Collider& other) override { triggers.push_back(other.gameObject().name()); }
  int CollisionsWith(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise. It counts by name, so names within a
    // scene must differ for the count to mean one object.
    for (const auto& h : collisions) n += h.other == name;
    return n;
  }
};

// The position is the box's centre and the size its full extent: centre y = -0.5 with height 1
// spans -1 to 0.
GameObject* Box(Scene& s, const std::string& name, const Vec3& pos, const Vec3& size, int layer,
                bool trigger = false, const std::string& tag = "Untagged") {
  GameObject* o = s.CreateRoot(name);
  o->SetLocalPosition(pos);
  o->SetLayer(layer);
  o->SetTag(tag);
  auto* b = o->AddComponent<BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  return o;
}

// Without a rigid body the ball is a bare collider that stays where code puts it. With one it
// falls and gets pushed, but its rotation is frozen.
GameObject* Ball(Scene& s, const std::string& name, const Vec3& pos, bool dynamic, int layer = 9) {
  GameObject* o = s.CreateRoot(name);
  o->SetLocalPosition(pos);
  o->SetLayer(layer);
  o->AddComponent<SphereCollider>();
  if (dynamic) o->AddComponent<Rigidbody>()->freezeRotation = true;
  return o;
}

// A platform 10 x 10 with its top at y = 0.
GameObject* Platform(Scene& s) { return Box(s, "platform", Vec3(0, -0.5f, 0), Vec3(10, 1, 10), 8); }

// The engine owns the scene, so the scene pointer and every object pointer taken from the lambda
// are valid only as long as this struct lives.
struct World {
  Engine engine;
  Scene* scene = nullptr;
  explicit World(std::function<void(Scene&)> build) {
    engine.scenes().Register(1, "physics", std::move(build));
    scene = engine.scenes().LoadSceneNow(1);
  }
  void Run(int steps) { engine.Run(steps, kStep); }
};

// ------------------------------------------------------------------ rays

TEST(PhysicsRaycast, CasesTable) {
  World w([](Scene& s) {
    Platform(s);
    Box(s, "dead", Vec3(0, -3, 0), Vec3(10, 1, 10), 8, /*trigger=*/true, "dead");
    Ball(s, "ball", Vec3(0, 0.5f, 0), /*dynamic=*/false);
    Ball(s, "big", Vec3(3, 0.5f, 0), false)->SetLocalScale(Vec3(2.0f));
    // A one-sided quad facing up, away from the rest.
    GameObject* q = s.CreateRoot("quad");
    q->SetLocalPosition(Vec3(20, 1, 0));
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    // The winding sets the facing. For 0, 2, 1 the edges are (4, 0, 4) and (4, 0, 0), whose cross
    // product is (0, 16, 0), straight up. Swapping two indices would turn the triangle over and
    // swap the results of the front and back face cases.
    mesh->indices = {0, 2, 1, 0, 3, 2}; // counter-clockwise seen from above
    q->AddComponent<MeshCollider>()->mesh = mesh;
  });
  const Vec3 down(0, -1, 0);
  // The direction need not have unit length, while distances are in world units. Distance and
  // normal are not looked at when no hit is expected.
  struct Case {
    const char* what;
    Vec3 origin, dir;
    float maxDistance;
    uint32_t mask;
    const char* hit; // null: no hit
    float distance;
    Vec3 normal;
  };
  // Distances come from the surface heights. The ball's top is at 1, so a ray from y = 5 travels
  // 4. The scaled ball has radius 1 and its top at 1.5, giving 3.5. The trigger's top is at -2.5,
  // so from -0.5 the ray travels 2. A collider that contains the origin is not reported, which is
  // why those rays reach the next one below.
  const Case cases[] = {
      {"all layers: the ball first",
       {0, 5, 0},
       down,
       Physics::kInfinity,
       Physics::kAllLayers,
       "ball",
       4.0f,
       {0, 1, 0}},
      {"layer 8 only: the platform",
       {0, 5, 0},
       down,
       Physics::kInfinity,
       1u << 8,
       "platform",
       5.0f,
       {0, 1, 0}},
      {"no layer selected", {0, 5, 0}, down, Physics::kInfinity, 1u << 3, nullptr, 0, {}},
      {"origin inside the ball",
       {0, 0.5f, 0},
       down,
       Physics::kInfinity,
       Physics::kAllLayers,
       "platform",
       0.5f,
       {0, 1, 0}},
      {"origin inside the platform: the trigger",
       {0, -0.5f, 0},
       down,
       Physics::kInfinity,
       1u << 8,
       "dead",
       2.0f,
       {0, 1, 0}},
      {"length just short", {0, 5, 0}, down, 3.99f, Physics::kAllLayers, nullptr, 0, {}},
      {"length just enough", {0, 5, 0}, down, 4.0f, Physics::kAllLayers, "ball", 4.0f, {0, 1, 0}},
      {"sideways into the ball", {-5, 0.5f, 0}, {2, 0, 0}, 20.0f, 1u << 9, "ball", 4.5f, {-1, 0, 0}},
      {"scaled ball", {3, 5, 0}, down, Physics::kInfinity, 1u << 9, "big", 3.5f, {0, 1, 0}},
      {"mesh front face", {20, 5, 0}, down, Physics::kInfinity, Physics::kAllLayers, "quad", 4.0f, {0, 1, 0}},
      {"mesh back face", {20, -5, 0}, {0, 1, 0}, Physics::kInfinity, Physics::kAllLayers, nullptr, 0, {}},
      {"zero direction", {0, 5, 0}, {0, 0, 0}, Physics::kInfinity, Physics::kAllLayers, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool got = Physics::Raycast(*w.scene, c.origin, c.dir, hit, c.maxDistance, c.mask);
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object->name(), c.hit);
    EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
    // Normalizing matters for the sideways case with direction (2, 0, 0): -5 + 4.5 gives x = -0.5,
    // the ball's surface, while the raw direction would give 4.
    EXPECT_NEAR(glm::length(hit.point - (c.origin + maths::Normalized(c.dir) * c.distance)), 0.0f, 1e-4f);
  }
  // The trigger keeps its tag for the death probe.
  RaycastHit hit;
  // Starts in the gap between the platform's underside at -1 and the trigger's top at -2.5, since
  // both are on layer 8 and the platform would be hit first from above.
  ASSERT_TRUE(Physics::Raycast(*w.scene, Vec3(4, -1.5f, 0), down, hit, Physics::kInfinity, 1u << 8));
  EXPECT_TRUE(hit.object->CompareTag("dead"));
}

TEST(PhysicsRaycast, SeesObjectsMovedSinceTheLastStep) {
  GameObject* ball = nullptr;
  World w([&](Scene& s) { ball = Ball(s, "ball", Vec3(0, 0.5f, 0), false); });
  w.Run(1);
  // No step runs between this move and the rays, so the query itself has to pick up the new
  // position.
  ball->SetLocalPosition(Vec3(10, 0.5f, 0));
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(*w.scene, Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_TRUE(Physics::Raycast(*w.scene, Vec3(10, 5, 0), Vec3(0, -1, 0), hit));
  ball->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(*w.scene, Vec3(10, 5, 0), Vec3(0, -1, 0), hit));
}

// A ray on some layers brings only those colliders up to date, but it sees one moved
// onto them, or off them, since the world last looked.
TEST(PhysicsRaycast, SeesCollidersThatChangedLayersSinceTheLastStep) {
  GameObject *a = nullptr, *b = nullptr;
  World w([&](Scene& s) {
    a = Ball(s, "a", Vec3(0, 0.5f, 0), false, 3);
    b = Ball(s, "b", Vec3(5, 0.5f, 0), false, 8);
  });
  w.Run(1);
  RaycastHit hit;
  const Vec3 down(0, -1, 0);
  // Both balls swap layers with no step in between. The first must be found at its new place on
  // layer 8, the second must vanish from layer 8 and show up on layer 3 without having moved.
  a->SetLayer(8);
  a->SetLocalPosition(Vec3(2, 0.5f, 0));
  b->SetLayer(3);
  EXPECT_TRUE(Physics::Raycast(*w.scene, Vec3(2, 5, 0), down, hit, Physics::kInfinity, 1u << 8));
  EXPECT_FALSE(Physics::Raycast(*w.scene, Vec3(5, 5, 0), down, hit, Physics::kInfinity, 1u << 8));
  EXPECT_TRUE(Physics::Raycast(*w.scene, Vec3(5, 5, 0), down, hit, Physics::kInfinity, 1u << 3));
}

// ------------------------------------------------------------------ contacts

TEST(PhysicsContacts, BeginOncePerPairAndSide) {
  GameObject *a = nullptr, *b = nullptr;
  Recorder *ra = nullptr, *rb = nullptr;
  World w([&](Scene& s) {
    Platform(s);
    a = Ball(s, "a", Vec3(-2, 0.5f, 0), true);
    b = Ball(s, "b", Vec3(2, 0.5f, 0), true);
    ra = a->AddComponent<Recorder>();
    rb = b->AddComponent<Recorder>();
  });
  // Pushed into each other every step: the contact persists without repeating.
  for (int i = 0; i < 150; ++i) {
    // Set anew before each step because the contact would otherwise stop the balls. Each has 1.5
    // units to cover at 2 units per second, about 38 steps, so they stay pressed together for over
    // 100 more.
    a->GetComponent<Rigidbody>()->SetVelocity(Vec3(2, 0, 0));
    b->GetComponent<Rigidbody>()->SetVelocity(Vec3(-2, 0, 0));
    w.Run(1);
  }
  EXPECT_EQ(ra->CollisionsWith("b"), 1);
  EXPECT_EQ(rb->CollisionsWith("a"), 1);
  EXPECT_EQ(ra->CollisionsWith("platform"), 1); // resting on it does not repeat
  EXPECT_EQ(rb->CollisionsWith("platform"), 1);
  for (const auto& h : ra->collisions)
    if (h.other == "b") {
      EXPECT_NEAR(h.normal.x, -1.0f, 0.05f); // from b toward a
      EXPECT_NEAR(h.point.x, 0.0f, 0.05f);
      EXPECT_NEAR(h.point.y, 0.5f, 0.05f);
    }
  for (const auto& h : rb->collisions) {
    if (h.other == "a") {
      EXPECT_NEAR(h.normal.x, 1.0f, 0.05f);
    }
  }
  EXPECT_NEAR(a->position().x, -0.5f, 0.05f);
  EXPECT_NEAR(a->position().y, 0.5f, 0.02f);

  // Apart and together again: a new begin.
  for (int i = 0; i < 30; ++i) {
    // 30 steps of 0.02 s at speed 3 take each ball 1.8 units outward, ending the contact. The 60
    // steps back cover up to 3.6, enough to meet again.
    a->GetComponent<Rigidbody>()->SetVelocity(Vec3(-3, 0, 0));
    b->GetComponent<Rigidbody>()->SetVelocity(Vec3(3, 0, 0));
    w.Run(1);
  }
  for (int i = 0; i < 60; ++i) {
    a->GetComponent<Rigidbody>()->SetVelocity(Vec3(3, 0, 0));
    b->GetComponent<Rigidbody>()->SetVelocity(Vec3(-3, 0, 0));
    w.Run(1);
  }
  EXPECT_EQ(ra->CollisionsWith("b"), 2);
  EXPECT_EQ(rb->CollisionsWith("a"), 2);
}

TEST(PhysicsContacts, TriggerEnteredOnceBothSides) {
  GameObject* ball = nullptr;
  Recorder *rBall = nullptr, *rVolume = nullptr;
  World w([&](Scene& s) {
    // The volume spans y = -4 to -2 and the floor's top is at -9.5, so the ball passes right
    // through one and comes to rest at -9 on the other.
    GameObject* dead = Box(s, "dead", Vec3(0, -3, 0), Vec3(10, 2, 10), 8, /*trigger=*/true, "dead");
    rVolume = dead->AddComponent<Recorder>();
    Box(s, "floor", Vec3(0, -10, 0), Vec3(10, 1, 10), 8, false, "destroyenemy");
    ball = Ball(s, "ball", Vec3(0, 0.5f, 0), true);
    rBall = ball->AddComponent<Recorder>();
  });
  w.Run(150); // falls through the volume and lands on the floor
  // Comparing whole lists checks the count as well as the name: a second enter event would fail
  // here.
  EXPECT_EQ(rBall->triggers, std::vector<std::string>{"dead"});
  EXPECT_EQ(rVolume->triggers, std::vector<std::string>{"ball"});
  EXPECT_TRUE(rVolume->collisions.empty());
  EXPECT_EQ(rBall->CollisionsWith("floor"), 1);
  EXPECT_EQ(rBall->CollisionsWith("dead"), 0);
  EXPECT_NEAR(ball->position().y, -9.0f, 0.05f);
}

TEST(PhysicsContacts, CallbackThatDeactivatesIsSafe) {
  GameObject *a = nullptr, *b = nullptr;
  Recorder *ra = nullptr, *rb = nullptr;
  World w([&](Scene& s) {
    a = Ball(s, "a", Vec3(-1, 0, 0), true);
    b = Ball(s, "b", Vec3(1, 0, 0), true);
    ra = a->AddComponent<Recorder>();
    rb = b->AddComponent<Recorder>();
  });
  // There is no floor in this scene; without gravity the balls stay level and only the velocity
  // given below moves them.
  w.scene->physics().SetGravity(Vec3(0.0f));
  // a joined first, so it hears of the contact first, and takes b out.
  ra->onCollision = [&](const Contact& c) { c.otherObject().SetActive(false); };
  // Stops at the first contact. The gap between the surfaces is 1 unit, about 17 steps at speed 3,
  // and the limit of 40 ends the loop if the contact never comes.
  for (int i = 0; i < 40 && ra->collisions.empty(); ++i) {
    a->GetComponent<Rigidbody>()->SetVelocity(Vec3(3, 0, 0));
    w.Run(1);
  }
  ASSERT_EQ(ra->collisions.size(), 1u);
  // The second ball was deactivated before its turn came, so its side of the same contact is
  // dropped.
  EXPECT_TRUE(rb->collisions.empty());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(w.scene->physics().colliderCount(), 1);

  // Back in the world at rest, wherever code put it.
  b->GetComponent<Rigidbody>()->SetVelocity(Vec3(5, 5, 5));
  // Moved while inactive, right after being given a velocity. Activation must keep the new
  // position and discard the velocity, and with gravity still off the ball then stays exactly
  // there.
  b->SetLocalPosition(Vec3(20, 0, 0));
  b->SetActive(true);
  EXPECT_EQ(b->GetComponent<Rigidbody>()->velocity(), Vec3(0.0f));
  w.Run(5);
  EXPECT_EQ(b->position(), Vec3(20, 0, 0));
}

// ------------------------------------------------------------------ bodies

TEST(PhysicsBodies, KinematicAndLayerMatrix) {
  GameObject *k = nullptr, *ghost = nullptr;
  World w([&](Scene& s) {
    Platform(s);
    k = Ball(s, "k", Vec3(-3, 3, 0), true);
    k->GetComponent<Rigidbody>()->SetKinematic(true);
    ghost = Ball(s, "ghost", Vec3(3, 3, 0), true, /*layer=*/10);
  });
  // Switches off only the pair of layers 8 and 10, the platform's and the ghost's. Must come
  // before the steps, or the ghost could land first.
  w.scene->physics().SetLayerCollision(8, 10, false);
  w.Run(60);
  EXPECT_EQ(k->position(), Vec3(-3, 3, 0)); // kinematic: only code moves it
  EXPECT_LT(ghost->position().y, -1.0f);    // falls through the platform
  k->GetComponent<Rigidbody>()->SetKinematic(false);
  w.Run(60);
  EXPECT_NEAR(k->position().y, 0.5f, 0.02f);
}

std::shared_ptr<CollisionMesh> Disc(float radius, int segments = 32) { return DiscMesh(radius, segments); }

TEST(PhysicsBodies, ShrunkPlatformDropsWhatIsOutsideItsEdge) {
  for (const char* kind : {"box", "mesh", "prism"}) {
    SCOPED_TRACE(kind);
    GameObject *map = nullptr, *inner = nullptr, *outer = nullptr;
    World w([&](Scene& s) {
      map = s.CreateRoot("map");
      GameObject* floor = map->CreateChild("floor");
      floor->SetLayer(8);
      // Converting to a string compares the text; two plain character pointers would be compared
      // by address.
      if (kind == std::string("mesh")) {
        floor->AddComponent<MeshCollider>()->mesh = Disc(5.0f);
      } else if (kind == std::string("prism")) {
        std::vector<Vec2> outline;
        // The index stops at 31, so the first corner is not repeated at the full turn.
        for (int i = 0; i < 32; ++i) {
          const float a = 6.2831853f * static_cast<float>(i) / 32.0f;
          outline.push_back(5.0f * Vec2(std::cos(a), std::sin(a)));
        }
        floor->AddComponent<PrismCollider>()->prism = PrismShape::Make(outline, 0.0f, -1.0f);
      } else {
        // Lowers the box by half its height so that its top is at y = 0 like the other two shapes;
        // the same ball heights then fit all three.
        floor->SetLocalPosition(Vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->size = Vec3(10, 1, 10);
      }
      inner = Ball(s, "inner", Vec3(0.5f, 0.5f, 0), true);
      outer = Ball(s, "outer", Vec3(4, 0.5f, 0), true);
    });
    // Added before the first run, so it hears the ball's first touch of the floor.
    auto* rec = outer->AddComponent<Recorder>();
    w.Run(20);
    ASSERT_NEAR(outer->position().y, 0.5f, 0.02f);
    EXPECT_EQ(rec->CollisionsWith("floor"), 1);
    // Shrinks the parent by 0.002 per step, as the arena does, down to 30 %.
    for (int i = 0; i < 350; ++i) {
      // 350 steps of 0.002 take the scale from 1 to 0.3 and the edge from 5 to 1.5. The outer ball
      // at x = 4 loses its support near scale 0.8, after about 100 steps, while the inner one at
      // 0.5 keeps its own. Height is left alone so the top stays at 0.
      Vec3 s = map->localScale();
      s.x -= 0.002f;
      s.z -= 0.002f;
      map->SetLocalScale(s);
      w.Run(1);
    }
    // Sets the exact value, clearing the rounding error of 350 subtractions.
    map->SetLocalScale(Vec3(0.3f, 1, 0.3f));
    w.Run(50);
    EXPECT_LT(outer->position().y, -1.0f);
    EXPECT_NEAR(inner->position().y, 0.5f, 0.02f);
    // The fall ray of the one still standing sees the shrunk floor.
    RaycastHit hit;
    // The ray starts at the ball's own centre, and a collider containing the origin is skipped, so
    // it reaches the floor. The later ray at x = 2 is past the edge at 1.5 and finds nothing.
    ASSERT_TRUE(Physics::Raycast(*w.scene, inner->position(), Vec3(0, -1, 0), hit, 20.0f));
    EXPECT_EQ(hit.object->name(), "floor");
    EXPECT_FALSE(Physics::Raycast(*w.scene, Vec3(2, 0.5f, 0), Vec3(0, -1, 0), hit, 20.0f));
  }
}

// 13 spheres pushing toward the middle: the same run twice gives the same bits.
std::vector<Vec3> PushRun() {
  std::vector<GameObject*> balls;
  World w([&](Scene& s) {
    Platform(s);
    for (int i = 0; i < 13; ++i) {
      // 13 steps of 0.48 radians make 6.24, just short of a full circle. Neighbours start about
      // 1.9 apart, so no balls overlap at first.
      const float a = static_cast<float>(i) * 0.48f;
      balls.push_back(Ball(s, std::to_string(i), Vec3(4 * std::cos(a), 0.5f, 4 * std::sin(a)), true));
    }
  });
  for (int step = 0; step < 300; ++step) {
    for (GameObject* b : balls) {
      const Vec3 to = maths::Normalized(Vec3(0, 0, 0) - b->position()) * 2.0f;
      auto* rb = b->GetComponent<Rigidbody>();
      // Only the horizontal part is steered. Keeping the body's own y velocity leaves falling and
      // resting to the simulation.
      rb->SetVelocity(Vec3(to.x, rb->velocity().y, to.z));
    }
    w.Run(1);
  }
  std::vector<Vec3> out;
  for (GameObject* b : balls) out.push_back(b->position());
  return out;
}

TEST(PhysicsBodies, SameInputsSameBits) {
  const auto first = PushRun();
  const auto second = PushRun();
  // Must stop the test on a mismatch, as the byte comparison below reads the first list's length
  // from both.
  ASSERT_EQ(first.size(), second.size());
  // Compares raw bytes with no tolerance, so a difference in the last bit of one coordinate fails.
  // Each run has its own engine, and the balls are listed in creation order both times.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
}

} // namespace
