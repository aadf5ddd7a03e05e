// Physics cost: our world against a raw Bullet loop building the same bodies in the
// same run, ray casts against raw rayTest with the same mask, and heap allocations
// per step in the steady state.
#include "platform/engine.h"
#include "platform/physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// ------------------------------------------------------------------ allocation count

#include "AllocationCounter.h"

namespace {

constexpr int kBalls = 13;
// At 0.02 s a step this is 100 seconds of simulated time per iteration.
constexpr int kSteps = 5000;
constexpr float kDt = 0.02f;
constexpr float kSpeed = 2.0f;

// Spaces the balls evenly on a ring of radius 5. Neighbours start about 2.4 apart, so spheres of
// radius 0.5 do not overlap, and a centre at 0.5 rests them on the floor's top at height 0.
Vec3 Start(int i) {
  const float a = static_cast<float>(i) * 6.2831853f / kBalls;
  return Vec3(5.0f * std::cos(a), 0.5f, 5.0f * std::sin(a));
}

// Each ball runs toward a point that circles the middle, so they keep meeting.
Vec3 Push(const Vec3& p, int step, int i) {
  // The goal turns 0.01 radians a step, a full circle in about 628 steps, and each ball's goal
  // runs one radian ahead of the previous ball's.
  const float a = static_cast<float>(step) * 0.01f + static_cast<float>(i);
  const Vec3 goal(2.0f * std::cos(a), 0.0f, 2.0f * std::sin(a));
  Vec3 d = goal - Vec3(p.x, 0, p.z);
  const float len = std::sqrt(d.x * d.x + d.z * d.z);
  // Scales the offset to kSpeed: 5 units away gives a factor of 0.4 and a length of 2. A ball
  // already on its goal gets zero, which avoids dividing by a length near 0.
  return len > 1e-4f ? d * (kSpeed / len) : Vec3(0.0f);
}

// --- ours

struct Ours {
  Engine engine;
  Scene* scene = nullptr;
  std::vector<Rigidbody*> bodies;
  std::vector<GameObject*> objects;
  Ours() {
    // The callback runs inside LoadSceneNow and fills bodies and objects in the same order, so one
    // index names the same ball in both. It captures this, so an Ours must not move.
    engine.scenes().Register(1, "bench", [this](Scene& s) {
      GameObject* floor = s.CreateRoot("platform");
      floor->SetLayer(8);
      floor->SetLocalPosition(Vec3(0, -0.5f, 0));
      floor->AddComponent<BoxCollider>()->size = Vec3(17, 1, 17);
      GameObject* dead = s.CreateRoot("dead");
      dead->SetLayer(8);
      dead->SetTag("dead");
      // The trigger's top is at -1.25 and the floor's underside at -1, so a ball standing on the
      // platform does not touch it. Raw repeats these sizes and heights; change both together or
      // the comparison no longer holds.
      dead->SetLocalPosition(Vec3(0, -1.5f, 0));
      auto* trig = dead->AddComponent<BoxCollider>();
      trig->size = Vec3(40, 0.5f, 40);
      trig->isTrigger = true;
      for (int i = 0; i < kBalls; ++i) {
        GameObject* b = s.CreateRoot("ball");
        b->SetLayer(9);
        b->SetLocalPosition(Start(i));
        b->AddComponent<SphereCollider>()->radius = 0.5f;
        auto* rb = b->AddComponent<Rigidbody>();
        rb->freezeRotation = true;
        bodies.push_back(rb);
        objects.push_back(b);
      }
    });
    scene = engine.scenes().LoadSceneNow(1);
  }
  void Step(int step) {
    for (int i = 0; i < kBalls; ++i) {
      const Vec3 v = Push(objects[static_cast<size_t>(i)]->position(), step, i);
      Rigidbody* rb = bodies[static_cast<size_t>(i)];
      // Only x and z are steered. Keeping the current y velocity leaves gravity and contacts in
      // charge of the vertical motion.
      rb->SetVelocity(Vec3(v.x, rb->velocity().y, v.z));
    }
    PhysicsWorld& w = scene->physics();
    w.Step(kDt);
    // Event dispatch counts towards our time per step; the raw loop has no counterpart to it.
    w.DispatchEvents();
  }
};

// --- raw Bullet

struct Raw {
  // Member order matters: the world is built from pointers to the four members above it, and each
  // body points to its shape. Reverse destruction then drops bodies before shapes, and the world
  // before its solver, broadphase and dispatcher.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet takes half extents, so 8.5, 0.5, 8.5 is the same box as size 17, 1, 17 in Ours.
  btBoxShape floorShape{btVector3(8.5f, 0.5f, 8.5f)};
  btBoxShape deadShape{btVector3(20, 0.25f, 20)};
  btCollisionObject floor, dead;
  std::vector<std::unique_ptr<btSphereShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  Raw() {
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    // Group 1 << 8 stands for layer 8 and the balls' 1 << 9 for layer 9, so the ray masks select
    // the same objects in both worlds. A mask of -1 accepts every group.
    world.addCollisionObject(&floor, 1 << 8, -1);
    dead.setCollisionShape(&deadShape);
    dead.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1.5f, 0)));
    dead.setCollisionFlags(dead.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(&dead, 1 << 8, -1);
    for (int i = 0; i < kBalls; ++i) {
      shapes.push_back(std::make_unique<btSphereShape>(0.5f));
      btVector3 inertia(0, 0, 0);
      shapes.back()->calculateLocalInertia(1.0f, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
      const Vec3 p = Start(i);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setAngularFactor(0);
      // Without this Bullet could put slow bodies to sleep, and the later steps would do less
      // work.
      bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(bodies.back().get(), 1 << 9, -1);
    }
  }
  // The bodies and collision objects are destroyed before the world, so they must leave it first
  // or its destructor would reach dead objects.
  ~Raw() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
    world.removeCollisionObject(&dead);
  }
  void Step(int step) {
    for (int i = 0; i < kBalls; ++i) {
      btRigidBody* b = bodies[static_cast<size_t>(i)].get();
      const btVector3& o = b->getWorldTransform().getOrigin();
      const Vec3 v = Push(Vec3(o.x(), o.y(), o.z()), step, i);
      b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
    }
    // With 0 as the maximum of substeps Bullet advances by exactly the time passed in, one step of
    // kDt, with no accumulator or interpolation.
    world.stepSimulation(kDt, 0, kDt);
  }
};

// Each iteration builds a fresh world and starts again at step 0, so it repeats the same run;
// setup and teardown stay outside the timer.
void BM_StepsOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto ours = std::make_unique<Ours>();
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) ours->Step(s);
    state.PauseTiming();
    ours.reset();
    state.ResumeTiming();
  }
  // The rate flag multiplies by the iterations and divides by the time, and kInvert turns that
  // over into time per step. An iteration of 50 ms gives 0.05 / (5000 * 1e-6) = 10 microseconds.
  state.counters["us_per_step"] =
      benchmark::Counter(static_cast<double>(kSteps) * 1e-6,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StepsRaw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto raw = std::make_unique<Raw>();
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) raw->Step(s);
    state.PauseTiming();
    raw.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_step"] =
      benchmark::Counter(static_cast<double>(kSteps) * 1e-6,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Rays as the bots cast them: straight down against layer 8, forward against 8 and 9.
void BM_RayOurs(benchmark::State& state) {
  Ours ours;
  for (int s = 0; s < 200; ++s) ours.Step(s);
  // Mask 256 is layer 8 alone and casts down; 768 = 256 + 512 is layers 8 and 9 and casts along x.
  // The direction is chosen by comparing with 256, so a new mask would cast forward.
  const uint32_t mask = static_cast<uint32_t>(state.range(0));
  PhysicsWorld& w = ours.scene->physics();
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const Vec3 o = ours.objects[i % kBalls]->position();
    RaycastHit hit;
    hits += w.Raycast(o, mask == 256 ? Vec3(0, -1, 0) : Vec3(1, 0, 0), Physics::kInfinity, mask, hit);
    ++i;
  }
  benchmark::DoNotOptimize(hits);
}

void BM_RayRaw(benchmark::State& state) {
  Raw raw;
  // The same 200 steps as in BM_RayOurs spread the balls before casting; the world then stands
  // still while rays are timed.
  for (int s = 0; s < 200; ++s) raw.Step(s);
  const int mask = static_cast<int>(state.range(0));
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const btVector3 o = raw.bodies[i % kBalls]->getWorldTransform().getOrigin();
    const btVector3 dir = mask == 256 ? btVector3(0, -1, 0) : btVector3(1, 0, 0);
    const btVector3 to = o + dir * 1000.0f; // rayTest needs an end point
    btCollisionWorld::ClosestRayResultCallback cb(o, to);
    // A group of -1 sets every bit, so the objects' own masks reject nothing and the ray's mask
    // alone decides what it can hit.
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = mask;
    raw.world.rayTest(o, to, cb);
    hits += cb.hasHit();
    ++i;
  }
  benchmark::DoNotOptimize(hits);
}

void BM_AllocationsPerStep(benchmark::State& state) {
  Ours ours;
  for (int s = 0; s < 500; ++s) ours.Step(s); // warm: pairs, manifolds, pools
  long allocations = 0;
  int steps = 0;
  for (auto _ : state) {
    const long before = ProcessAllocations();
    // Step numbers carry on from the warm-up, 500 to 1499 and then 1500 to 2499, so the goals keep
    // circling without a jump that would disturb the steady state.
    for (int s = 0; s < 1000; ++s) ours.Step(500 + steps + s);
    allocations += ProcessAllocations() - before;
    steps += 1000;
  }
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}

void BM_AllocationsPerRay(benchmark::State& state) {
  Ours ours;
  for (int s = 0; s < 200; ++s) ours.Step(s);
  PhysicsWorld& w = ours.scene->physics();
  long allocations = 0;
  long rays = 0;
  for (auto _ : state) {
    // The counter is read around each single ray, so the allocations of the setup and the 200
    // steps stay out of the sum.
    const long before = ProcessAllocations();
    RaycastHit hit;
    benchmark::DoNotOptimize(
        w.Raycast(ours.objects[0]->position(), Vec3(0, -1, 0), Physics::kInfinity, 256, hit));
    allocations += ProcessAllocations() - before;
    ++rays;
  }
  state.counters["allocs_per_ray"] = static_cast<double>(allocations) / static_cast<double>(rays);
}

} // namespace

BENCHMARK(BM_StepsOurs)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StepsRaw)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_RayOurs)->Arg(256)->Arg(768)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RayRaw)->Arg(256)->Arg(768)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AllocationsPerStep)->Iterations(3);
BENCHMARK(BM_AllocationsPerRay)->Iterations(10000);

BENCHMARK_MAIN();
