#pragma once
// Bullet's side of the physics (engine-internal, the physics files only): the
// conversions, a collider's record of its Bullet shape and object, and the world's
// Bullet objects. Colliders (physics_collider.cpp), bodies (physics_rigidbody.cpp),
// the world (physics.cpp) and the ray casts (physics_raycast.cpp) share it.
#include "platform/physics.h"
#include "platform/physics_prism.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Shapes break down at zero size; a flattened object keeps a sliver.
constexpr float kMinScale = 1e-4f;
inline Vec3 SafeScale(const Vec3& s) {
  return Vec3(std::max(std::fabs(s.x), kMinScale), std::max(std::fabs(s.y), kMinScale),
              std::max(std::fabs(s.z), kMinScale));
}
// The same with the signs kept, for shapes that mirror.
inline Vec3 SignedSafeScale(const Vec3& s) {
  auto one = [](float v) { return v < 0 ? std::min(v, -kMinScale) : std::max(v, kMinScale); };
  return Vec3(one(s.x), one(s.y), one(s.z));
}

// Pairs form only between layers that collide, and never between two bodies that
// nothing moves but code (static or kinematic).
struct LayerFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
  }
};

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, made
// and touched up front (4.4 MiB resident per world). An arena's crowd, and the
// prewarm's pile of balls below (under 700 pairs), need far fewer; past the pool
// Bullet takes from the heap.
inline btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  return info;
}

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerFilter filter;

  Impl() {
    PrismBulletShape::Register(dispatcher);
    Prewarm();
  }

  // Bullet's solver and island working arrays grow to the largest pile of contacts
  // seen so far. One step of a crowd of balls on a slab, far from everything and
  // removed again, grows them past what a match needs, so stepping never reaches
  // the heap later on. The same every time: runs stay reproducible.
  void Prewarm() {
    constexpr int kBalls = 48;
    const btVector3 origin(10000.0f, 0.0f, 10000.0f);
    btBoxShape slabShape(btVector3(6.0f, 0.5f, 6.0f));
    btSphereShape ballShape(0.5f);
    btRigidBody slab(0.0f, nullptr, &slabShape);
    slab.setWorldTransform(btTransform(btQuaternion::getIdentity(), origin - btVector3(0, 0.5f, 0)));
    std::vector<std::unique_ptr<btRigidBody>> balls;
    balls.reserve(kBalls);
    btVector3 inertia;
    ballShape.calculateLocalInertia(1.0f, inertia);
    world.addRigidBody(&slab);
    for (int i = 0; i < kBalls; ++i) {
      auto ball = std::make_unique<btRigidBody>(1.0f, nullptr, &ballShape, inertia);
      const btVector3 at(static_cast<float>(i % 4) * 0.9f, 0.45f + static_cast<float>(i / 16) * 0.9f,
                         static_cast<float>((i / 4) % 4) * 0.9f);
      ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), origin + at));
      world.addRigidBody(ball.get());
      balls.push_back(std::move(ball));
    }
    for (int step = 0; step < 3; ++step) world.stepSimulation(0.02f, 0);
    for (auto& ball : balls) world.removeRigidBody(ball.get());
    world.removeRigidBody(&slab);
  }
};

struct Collider::Record {
  bool rebuild = false; // body type changed: re-made before the next step or query
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object; // btRigidBody when attached to a body
  uint32_t syncedVersion = 0;
  Vec3 syncedScale{1.0f};
  int syncedLayer = 0;
  bool syncedTrigger = false;
  bool syncedKinematic = false;
  Vec3 boundsMin{0.0f};
  Vec3 boundsMax{0.0f};
  // The subclass's size fields as the shape was made from them (compared by value).
  float syncedRadius = 0.5f;
  Vec3 syncedCenter{0.0f};
  Vec3 syncedSize{1.0f};
  std::shared_ptr<const CollisionMesh> syncedMesh; // keeps the triangles below valid
  bool syncedConvex = false;
  std::shared_ptr<const PrismShape> syncedPrism;
  PrismBulletShape* prismShape = nullptr; // `shape` when it is one
  // Scaled sizes the ray casts read.
  float worldRadius = 0.5f;
  Vec3 worldHalf{0.5f};
  Vec3 worldScale{1.0f};
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> bvh; // unscaled; also serves ray casts

  // The Bullet body of a collider that has one in the world right now.
  static btRigidBody* BodyOf(const Collider* c) {
    if (!c || !c->world_ || c->record_->rebuild || !c->record_->object) return nullptr;
    return btRigidBody::upcast(c->record_->object.get());
  }
  // Local offset of the shape's centre from the object's origin (before scaling).
  static Vec3 LocalCenter(const Collider& c) {
    switch (c.kind_) {
    case Kind::Sphere:
      return static_cast<const SphereCollider&>(c).center;
    case Kind::Box:
      return static_cast<const BoxCollider&>(c).center;
    case Kind::Mesh:
    case Kind::Prism:
      break;
    }
    return Vec3(0.0f);
  }
  static bool ShapeParamsChanged(const Collider& c) {
    const Record& r = *c.record_;
    switch (c.kind_) {
    case Kind::Sphere: {
      const auto& sc = static_cast<const SphereCollider&>(c);
      return sc.radius != r.syncedRadius || sc.center != r.syncedCenter;
    }
    case Kind::Box: {
      const auto& bc = static_cast<const BoxCollider&>(c);
      return bc.size != r.syncedSize || bc.center != r.syncedCenter;
    }
    case Kind::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      return mc.mesh != r.syncedMesh || mc.convex != r.syncedConvex;
    }
    case Kind::Prism:
      return static_cast<const PrismCollider&>(c).prism != r.syncedPrism;
    }
    return false;
  }
  static void RememberShapeParams(Collider& c) {
    Record& r = *c.record_;
    switch (c.kind_) {
    case Kind::Sphere: {
      const auto& sc = static_cast<const SphereCollider&>(c);
      r.syncedRadius = sc.radius;
      r.syncedCenter = sc.center;
      break;
    }
    case Kind::Box: {
      const auto& bc = static_cast<const BoxCollider&>(c);
      r.syncedSize = bc.size;
      r.syncedCenter = bc.center;
      break;
    }
    case Kind::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      r.syncedMesh = mc.mesh;
      r.syncedConvex = mc.convex;
      break;
    }
    case Kind::Prism:
      r.syncedPrism = static_cast<const PrismCollider&>(c).prism;
      break;
    }
  }
  // A fresh shape at unit scale; scale is applied by ApplyScale.
  static std::unique_ptr<btCollisionShape> MakeShape(Collider& c);
  // Applies `worldScale` to the shape made by MakeShape (cheap: no rebuild).
  static void ApplyScale(Collider& c, const Vec3& worldScale);
  // Where a ray from `o` along the unit direction `d` first enters the collider's shape
  // within maxT, and the shape's outward normal there; one per kind (physics_raycast.cpp).
  // A ray that starts inside a sphere or a box misses it; a mesh is met by its front faces.
  static bool RaySphere(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal);
  static bool RayBox(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal);
  static bool RayMesh(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal);
  static bool RayPrism(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal);
};
