#include "platform/physics.h"

#include "platform/log.h"
#include "platform/physics_prism.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Shapes break down at zero size; a flattened object keeps a sliver.
constexpr float kMinScale = 1e-4f;
Vec3 SafeScale(const Vec3& s) {
  return Vec3(std::max(std::fabs(s.x), kMinScale), std::max(std::fabs(s.y), kMinScale),
              std::max(std::fabs(s.z), kMinScale));
}
// The same with the signs kept, for shapes that mirror.
Vec3 SignedSafeScale(const Vec3& s) {
  auto one = [](float v) { return v < 0 ? std::min(v, -kMinScale) : std::max(v, kMinScale); };
  return Vec3(one(s.x), one(s.y), one(s.z));
}

uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a; }

Collider* ColliderOf(const btCollisionObject* o) { return static_cast<Collider*>(o->getUserPointer()); }

// Slab test of a ray against an axis-aligned box; [t0, t1] is the part inside.
bool RayAabb(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi, float maxT, float& t0, float& t1) {
  t0 = 0.0f;
  t1 = maxT;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    const float inv = 1.0f / d[i];
    float a = (lo[i] - o[i]) * inv;
    float b = (hi[i] - o[i]) * inv;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// Closest front-facing triangle along a ray given in the mesh's unscaled space.
class FrontFaceRay : public btTriangleCallback {
public:
  FrontFaceRay(const btVector3& o, const btVector3& d, float t0, float t1, bool flipped)
      : o_(o), d_(d), t0_(t0), best_(t1), flipped_(flipped) {}
  void processTriangle(btVector3* tri, int, int) override {
    const btVector3 e1 = tri[1] - tri[0];
    const btVector3 e2 = tri[2] - tri[0];
    btVector3 n = e1.cross(e2);
    if (flipped_) n = -n;
    if (n.dot(d_) >= 0) return; // back face or edge-on
    const btVector3 p = d_.cross(e2);
    const btScalar det = e1.dot(p);
    if (std::fabs(det) < 1e-12f) return;
    const btScalar inv = 1.0f / det;
    const btVector3 s = o_ - tri[0];
    const btScalar u = s.dot(p) * inv;
    if (u < 0 || u > 1) return;
    const btVector3 q = s.cross(e1);
    const btScalar v = d_.dot(q) * inv;
    if (v < 0 || u + v > 1) return;
    const btScalar t = e2.dot(q) * inv;
    if (t < t0_ || t > best_) return;
    best_ = t;
    normal_ = n;
    found_ = true;
  }
  bool found() const { return found_; }
  float t() const { return best_; }
  const btVector3& normal() const { return normal_; }

private:
  btVector3 o_, d_;
  float t0_, best_;
  bool flipped_;
  bool found_ = false;
  btVector3 normal_{0, 0, 0};
};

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

} // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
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

// ------------------------------------------------------------------ Collider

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
};

Collider::Collider(Kind kind) : kind_(kind), record_(std::make_unique<Record>()) {}
Collider::~Collider() { LeaveWorld(); }

void Collider::LeaveWorld() {
  if (world_) world_->Remove(this);
  if (body_) body_->collider_ = nullptr;
  body_ = nullptr;
}

void Collider::OnEnable() { scene().physics().Add(this); }
void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const { return body_; }
Vec3 Collider::boundsMin() const { return record_->boundsMin; }
Vec3 Collider::boundsMax() const { return record_->boundsMax; }

std::unique_ptr<btCollisionShape> Collider::Record::MakeShape(Collider& c) {
  Record& r = *c.record_;
  r.prismShape = nullptr;
  switch (c.kind_) {
  case Kind::Sphere:
    return std::make_unique<btSphereShape>(static_cast<const SphereCollider&>(c).radius);
  case Kind::Box:
    return std::make_unique<btBoxShape>(ToBt(SafeScale(static_cast<const BoxCollider&>(c).size) * 0.5f));
  case Kind::Prism: {
    const auto& prism = static_cast<const PrismCollider&>(c).prism;
    if (!prism) {
      spdlog::warn("prism collider on '{}' has no shape", c.gameObject().name());
      return std::make_unique<btEmptyShape>();
    }
    auto shape = std::make_unique<PrismBulletShape>(prism);
    r.prismShape = shape.get();
    return shape;
  }
  case Kind::Mesh:
    break;
  }
  const auto& mc = static_cast<const MeshCollider&>(c);
  r.bvh.reset();
  r.triangles.reset();
  const auto& mesh = mc.mesh;
  if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) {
    spdlog::warn("mesh collider on '{}' has no triangles", c.gameObject().name());
    return std::make_unique<btEmptyShape>();
  }
  const int triCount = static_cast<int>(mesh->indices.size() / 3);
  // The indices are 32-bit and the vertices float triples, as Bullet reads them.
  r.triangles = std::make_unique<btTriangleIndexVertexArray>(
      triCount, reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->indices.data())),
      3 * static_cast<int>(sizeof(uint32_t)), static_cast<int>(mesh->vertices.size()),
      const_cast<btScalar*>(&mesh->vertices[0].x), static_cast<int>(sizeof(Vec3)));
  r.bvh = std::make_unique<btBvhTriangleMeshShape>(r.triangles.get(), true);
  if (mc.convex) {
    auto hull = std::make_unique<btConvexHullShape>(
        &mesh->vertices[0].x, static_cast<int>(mesh->vertices.size()), static_cast<int>(sizeof(Vec3)));
    hull->optimizeConvexHull();
    return hull;
  }
  return std::make_unique<btScaledBvhTriangleMeshShape>(r.bvh.get(), btVector3(1, 1, 1));
}

void Collider::Record::ApplyScale(Collider& c, const Vec3& worldScale) {
  Record& r = *c.record_;
  btCollisionShape& shape = *r.shape;
  const Vec3 s = SafeScale(worldScale);
  switch (c.kind_) {
  case Kind::Sphere:
    r.worldRadius = std::max(static_cast<const SphereCollider&>(c).radius, 1e-4f) * std::max({s.x, s.y, s.z});
    static_cast<btSphereShape&>(shape).setUnscaledRadius(r.worldRadius);
    break;
  case Kind::Box:
    r.worldHalf = SafeScale(static_cast<const BoxCollider&>(c).size) * 0.5f * s;
    shape.setLocalScaling(ToBt(s));
    break;
  case Kind::Mesh:
    r.worldScale = worldScale;
    // Mirroring is handled by the ray cast; the shapes take magnitudes.
    shape.setLocalScaling(ToBt(s));
    break;
  case Kind::Prism:
    r.worldScale = worldScale;
    if (r.prismShape) r.prismShape->SetScale(SignedSafeScale(worldScale));
    break;
  }
}

MeshCollider::MeshCollider() : Collider(Kind::Mesh) {}
MeshCollider::~MeshCollider() { LeaveWorld(); }

PrismCollider::PrismCollider() : Collider(Kind::Prism) {}
PrismCollider::~PrismCollider() { LeaveWorld(); }

// ------------------------------------------------------------------ Rigidbody

Rigidbody::~Rigidbody() {
  if (collider_) {
    Collider* c = collider_;
    c->body_ = nullptr;
    collider_ = nullptr;
    if (c->world_) c->record_->rebuild = true;
  }
}

void Rigidbody::OnEnable() {
  velocity_ = Vec3(0.0f); // back at rest
  angularVelocity_ = Vec3(0.0f);
  scene().physics().AttachBody(this);
}
void Rigidbody::OnDisable() {
  if (collider_ && collider_->world_) collider_->world_->DetachBody(this);
  velocity_ = Vec3(0.0f);
  angularVelocity_ = Vec3(0.0f);
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = Collider::Record::BodyOf(collider_); b && !kinematic_)
    return FromBt(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  if (btRigidBody* b = Collider::Record::BodyOf(collider_); b && !kinematic_) {
    b->setLinearVelocity(ToBt(v));
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Collider::Record::BodyOf(collider_); b && !kinematic_)
    return FromBt(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (btRigidBody* b = Collider::Record::BodyOf(collider_); b && !kinematic_ && !freezeRotation) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = Collider::Record::BodyOf(collider_);
  if (!b || kinematic_) return;
  switch (mode) {
  case ForceMode::Force:
    b->applyCentralForce(ToBt(force));
    break;
  case ForceMode::Acceleration:
    b->applyCentralForce(ToBt(force * mass));
    break;
  case ForceMode::Impulse:
    b->applyCentralImpulse(ToBt(force));
    break;
  case ForceMode::VelocityChange:
    b->setLinearVelocity(b->getLinearVelocity() + ToBt(force));
    break;
  }
  b->activate(true);
}

void Rigidbody::SetMass(float m) {
  mass = m;
  velocity_ = velocity(); // kept through the re-make
  angularVelocity_ = angularVelocity();
  if (collider_ && collider_->world_) collider_->record_->rebuild = true;
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  velocity_ = Vec3(0.0f);
  angularVelocity_ = Vec3(0.0f);
  if (collider_ && collider_->world_) collider_->record_->rebuild = true;
}

// ------------------------------------------------------------------ world

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
  layerMasks_.fill(0xFFFFFFFFu);
  impl_->world.setGravity(ToBt(gravity_));
  impl_->world.setForceUpdateAllAabbs(false); // statics are updated when moved
  impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  colliders_.reserve(64);
  touching_.reserve(128);
  scratchPairs_.reserve(128);
  events_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : colliders_) {
    RemoveObject(c);
    c->world_ = nullptr;
    c->id_ = 0;
    if (c->body_) c->body_->collider_ = nullptr;
    c->body_ = nullptr;
  }
  colliders_.clear();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (Collider* c : colliders_)
    if (c->body_ && !c->body_->useGravity)
      if (btRigidBody* b = btRigidBody::upcast(c->record_->object.get())) b->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    spdlog::warn("layer collision {} / {} out of range", a, b);
    return;
  }
  const uint32_t before = layerMasks_[static_cast<size_t>(a)];
  const uint32_t beforeB = layerMasks_[static_cast<size_t>(b)];
  auto set = [&](int x, int y) {
    uint32_t& m = layerMasks_[static_cast<size_t>(x)];
    m = collide ? (m | (1u << y)) : (m & ~(1u << y));
  };
  set(a, b);
  set(b, a);
  if (before != layerMasks_[static_cast<size_t>(a)] || beforeB != layerMasks_[static_cast<size_t>(b)])
    ReinsertAll();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMasks_[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::Add(Collider* c) {
  if (c->world_) return;
  c->world_ = this;
  c->id_ = nextId_++;
  if (Rigidbody* rb = c->gameObject().GetComponent<Rigidbody>();
      rb && rb->isActiveAndEnabled() && !rb->collider_) {
    rb->collider_ = c;
    c->body_ = rb;
  }
  colliders_.push_back(c);
  MakeObject(c);
  InsertObject(c);
}

void PhysicsWorld::Remove(Collider* c) {
  if (c->world_ != this) return;
  RemoveObject(c);
  auto it = std::find(colliders_.begin(), colliders_.end(), c);
  if (it != colliders_.end()) colliders_.erase(it);
  if (c->body_) {
    c->body_->velocity_ = Vec3(0.0f);
    c->body_->angularVelocity_ = Vec3(0.0f);
    c->body_->collider_ = nullptr;
    c->body_ = nullptr;
  }
  c->world_ = nullptr;
  c->id_ = 0;
  c->record_->rebuild = false;
}

void PhysicsWorld::AttachBody(Rigidbody* rb) {
  if (rb->collider_) return;
  Collider* c = rb->gameObject().GetComponent<Collider>();
  if (!c || c->world_ != this || c->body_) return;
  rb->collider_ = c;
  c->body_ = rb;
  c->record_->rebuild = true;
}

void PhysicsWorld::DetachBody(Rigidbody* rb) {
  Collider* c = rb->collider_;
  if (!c) return;
  c->body_ = nullptr;
  rb->collider_ = nullptr;
  c->record_->rebuild = true;
}

void PhysicsWorld::RefreshBodyType(Rigidbody* rb) {
  if (rb->collider_) rb->collider_->record_->rebuild = true;
}

void PhysicsWorld::MakeObject(Collider* c) {
  if (!c->record_->shape || Collider::Record::ShapeParamsChanged(*c)) {
    c->record_->shape = Collider::Record::MakeShape(*c);
    Collider::Record::RememberShapeParams(*c);
    if (c->record_->object) c->record_->object->setCollisionShape(c->record_->shape.get());
  }
  const bool wantBody = c->body_ != nullptr;
  btRigidBody* body = c->record_->object ? btRigidBody::upcast(c->record_->object.get()) : nullptr;
  if (!c->record_->object || wantBody != (body != nullptr)) {
    if (wantBody) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, c->record_->shape.get());
      auto made = std::make_unique<btRigidBody>(info);
      body = made.get();
      c->record_->object = std::move(made);
    } else {
      c->record_->object = std::make_unique<btCollisionObject>();
      c->record_->object->setCollisionShape(c->record_->shape.get());
      body = nullptr;
    }
    c->record_->object->setUserPointer(c);
  }
  btCollisionObject* o = c->record_->object.get();
  o->setFriction(c->friction);
  o->setRestitution(c->bounciness);
  int flags = o->getCollisionFlags() &
              ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_STATIC_OBJECT);
  if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c->record_->syncedTrigger = c->isTrigger;
  c->record_->syncedLayer = c->gameObject().layer();

  // Scale and pose first: the mass properties depend on the scaled shape.
  const GameObject& go = c->gameObject();
  c->record_->syncedScale = go.lossyScale();
  Collider::Record::ApplyScale(*c, c->record_->syncedScale);
  const Quat rot = go.rotation();
  const Vec3 centre = go.position() + rot * (Collider::Record::LocalCenter(*c) * c->record_->syncedScale);
  const btTransform t(ToBt(rot), ToBt(centre));
  c->record_->syncedVersion = go.transformVersion();

  if (body) {
    Rigidbody* rb = c->body_;
    const bool kinematic = rb->kinematic_;
    c->record_->syncedKinematic = kinematic;
    if (kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      body->setMassProps(0, btVector3(0, 0, 0));
    } else {
      btVector3 inertia(0, 0, 0);
      const float m = std::max(rb->mass, 1e-4f);
      c->record_->shape->calculateLocalInertia(m, inertia);
      body->setMassProps(m, inertia);
    }
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
    body->setCenterOfMassTransform(t);
    body->setInterpolationWorldTransform(t);
    // Velocity set while the body was being re-made carries over (zero after an
    // enable or a type switch).
    body->setLinearVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb->velocity_));
    body->setAngularVelocity(kinematic || rb->freezeRotation ? btVector3(0, 0, 0)
                                                             : ToBt(rb->angularVelocity_));
    body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
    // Bullet's per-second damping from a per-second drag.
    const float dt = 0.02f;
    auto damping = [&](float drag) {
      const float keep = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
      return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
    };
    body->setDamping(damping(rb->drag), damping(rb->angularDrag));
    body->setAngularFactor(rb->freezeRotation ? 0.0f : 1.0f);
    rb->syncedFreeze_ = rb->freezeRotation;
    rb->syncedUseGravity_ = rb->useGravity;
    if (rb->useGravity) {
      body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    // Combatants must never sleep on a shrinking floor.
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    // Asleep: static objects are neither updated each step nor tested against each other.
    o->forceActivationState(ISLAND_SLEEPING);
  }
  c->record_->rebuild = false;
}

void PhysicsWorld::InsertObject(Collider* c) {
  const int group = static_cast<int>(1u << c->record_->syncedLayer);
  const int mask = static_cast<int>(layerMasks_[static_cast<size_t>(c->record_->syncedLayer)]);
  if (btRigidBody* b = btRigidBody::upcast(c->record_->object.get())) {
    impl_->world.addRigidBody(b, group, mask);
    if (c->body_ && !c->body_->useGravity) b->setGravity(btVector3(0, 0, 0));
    if (c->body_ && !c->body_->kinematic_) b->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    impl_->world.addCollisionObject(c->record_->object.get(), group, mask);
    c->record_->object->forceActivationState(ISLAND_SLEEPING);
  }
  UpdateBounds(c);
}

void PhysicsWorld::RemoveObject(Collider* c) {
  if (!c->record_->object || !c->record_->object->getBroadphaseHandle()) return;
  impl_->world.removeCollisionObject(c->record_->object.get());
}

void PhysicsWorld::ReinsertAll() {
  for (Collider* c : colliders_) RemoveObject(c);
  for (Collider* c : colliders_) InsertObject(c);
}

void PhysicsWorld::UpdateBounds(Collider* c) {
  btVector3 lo, hi;
  c->record_->shape->getAabb(c->record_->object->getWorldTransform(), lo, hi);
  c->record_->boundsMin = FromBt(lo);
  c->record_->boundsMax = FromBt(hi);
}

void PhysicsWorld::SyncCollider(Collider* c, bool force) {
  GameObject& go = c->gameObject();
  if (c->record_->rebuild || Collider::Record::ShapeParamsChanged(*c) ||
      go.layer() != c->record_->syncedLayer) {
    RemoveObject(c);
    MakeObject(c);
    InsertObject(c);
    return;
  }
  if (c->isTrigger != c->record_->syncedTrigger) {
    int flags = c->record_->object->getCollisionFlags();
    flags = c->isTrigger ? (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                         : (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    c->record_->object->setCollisionFlags(flags);
    c->record_->syncedTrigger = c->isTrigger;
  }
  btRigidBody* body = c->body_ ? btRigidBody::upcast(c->record_->object.get()) : nullptr;
  if (body) {
    Rigidbody* rb = c->body_;
    if (rb->useGravity != rb->syncedUseGravity_) {
      rb->syncedUseGravity_ = rb->useGravity;
      if (rb->useGravity) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(gravity_));
      } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
      }
    }
    if (rb->freezeRotation != rb->syncedFreeze_) {
      rb->syncedFreeze_ = rb->freezeRotation;
      body->setAngularFactor(rb->freezeRotation ? 0.0f : 1.0f);
      if (rb->freezeRotation) body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  if (!force && go.transformVersion() == c->record_->syncedVersion) return;

  const Vec3 scale = go.lossyScale();
  if (scale != c->record_->syncedScale) {
    c->record_->syncedScale = scale;
    Collider::Record::ApplyScale(*c, scale);
    if (body && !c->body_->kinematic_) {
      btVector3 inertia(0, 0, 0);
      const float m = std::max(c->body_->mass, 1e-4f);
      c->record_->shape->calculateLocalInertia(m, inertia);
      body->setMassProps(m, inertia);
      body->updateInertiaTensor();
    }
  }
  const Quat rot = go.rotation();
  const Vec3 centre = go.position() + rot * (Collider::Record::LocalCenter(*c) * scale);
  const btTransform t(ToBt(rot), ToBt(centre));
  if (body) {
    if (c->body_->kinematic_) {
      body->setWorldTransform(t); // the step derives the kinematic velocity from the move
    } else {
      body->setCenterOfMassTransform(t);
    }
  } else {
    c->record_->object->setWorldTransform(t);
    impl_->world.updateSingleAabb(c->record_->object.get());
  }
  if (c->kind_ == Collider::Kind::Mesh || c->kind_ == Collider::Kind::Prism) UpdateBounds(c);
  c->record_->syncedVersion = go.transformVersion();
}

void PhysicsWorld::SyncToBullet(uint32_t layerMask) {
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    // A query on some layers reads only the colliders on them, as they are now or as
    // the world last saw them; the rest catch up at the next step or query.
    if (layerMask != Physics::kAllLayers && !((layerMask >> c->gameObject().layer()) & 1u) &&
        !((layerMask >> c->record_->syncedLayer) & 1u))
      continue;
    SyncCollider(c, false);
  }
}

void PhysicsWorld::SyncFromBullet() {
  for (Collider* c : colliders_) {
    Rigidbody* rb = c->body_;
    if (!rb || rb->kinematic_) continue;
    const btTransform& t = c->record_->object->getWorldTransform();
    GameObject& go = c->gameObject();
    const Vec3 centre = FromBt(t.getOrigin());
    if (rb->freezeRotation) {
      const Quat rot = go.rotation();
      go.SetPosition(centre - rot * (Collider::Record::LocalCenter(*c) * c->record_->syncedScale));
    } else {
      const Quat rot = FromBt(t.getRotation());
      go.SetPosition(centre - rot * (Collider::Record::LocalCenter(*c) * c->record_->syncedScale));
      go.SetRotation(rot);
    }
    if (c->kind_ == Collider::Kind::Mesh || c->kind_ == Collider::Kind::Prism) UpdateBounds(c);
    c->record_->syncedVersion = go.transformVersion();
  }
}

void PhysicsWorld::CollectContacts() {
  scratchPairs_.clear();
  btCollisionDispatcher& dispatcher = impl_->dispatcher;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    Collider* c0 = ColliderOf(m->getBody0());
    Collider* c1 = ColliderOf(m->getBody1());
    if (!c0 || !c1 || c0->id_ == 0 || c1->id_ == 0) continue;
    const uint64_t key = PairKey(c0->id_, c1->id_);
    scratchPairs_.push_back(key);
    if (std::binary_search(touching_.begin(), touching_.end(), key)) continue;

    // A new pair: seen from the collider that joined first.
    const bool swap = c1->id_ < c0->id_;
    Collider* a = swap ? c1 : c0;
    Collider* b = swap ? c0 : c1;
    Event ev{};
    ev.key = key;
    ev.a = a;
    ev.b = b;
    ev.idA = a->id_;
    ev.idB = b->id_;
    ev.trigger = a->isTrigger || b->isTrigger;
    Contact& ct = ev.contact;
    ct.self = a;
    ct.other = b;
    // Bullet's normal points from body1 toward body0.
    btVector3 normal(0, 0, 0);
    ct.pointCount = std::min(points, Physics::kMaxContactPoints);
    for (int p = 0; p < ct.pointCount; ++p) {
      const btManifoldPoint& mp = m->getContactPoint(p);
      normal += mp.m_normalWorldOnB;
      ct.points[static_cast<size_t>(p)] =
          FromBt((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * 0.5f);
    }
    if (normal.length2() > 0) normal.normalize();
    ct.normal = FromBt(swap ? -normal : normal);
    auto vel = [](const btCollisionObject* o) {
      const btRigidBody* rb = btRigidBody::upcast(o);
      return rb ? FromBt(rb->getLinearVelocity()) : Vec3(0.0f);
    };
    ct.relativeVelocity = vel(a->record_->object.get()) - vel(b->record_->object.get());
    events_.push_back(ev);
  }
  std::sort(scratchPairs_.begin(), scratchPairs_.end());
  scratchPairs_.erase(std::unique(scratchPairs_.begin(), scratchPairs_.end()), scratchPairs_.end());
  touching_.swap(scratchPairs_);
  std::sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
}

void PhysicsWorld::Step(float dt) {
  events_.clear();
  if (colliders_.empty()) {
    touching_.clear();
    return;
  }
  SyncToBullet();
  impl_->world.stepSimulation(dt, 0, dt);
  SyncFromBullet();
  CollectContacts();
}

void PhysicsWorld::DispatchEvents() {
  if (dispatchingNow_ || events_.empty()) return;
  dispatchingNow_ = true;
  auto deliver = [](Collider* self, uint32_t selfId, const Contact& contact, const Collider& other,
                    bool trigger) {
    GameObject& go = self->gameObject();
    for (int i = 0; i < go.componentCount(); ++i) {
      if (self->id_ != selfId) return;
      auto* b = dynamic_cast<Behaviour*>(go.componentAt(i));
      if (!b || !b->isActiveAndEnabled() || !b->started()) continue;
      if (trigger) {
        b->OnTriggerEnter(other);
      } else {
        b->OnCollision(contact);
      }
    }
  };
  // Callbacks may deactivate, move or destroy; each call re-checks that its side is
  // still the same member of the world (a collider that left and came back is new).
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event& ev = events_[i];
    if (ev.a->id_ == ev.idA) deliver(ev.a, ev.idA, ev.contact, *ev.b, ev.trigger);
    if (ev.b->id_ == ev.idB) {
      Contact flipped = ev.contact;
      flipped.self = ev.b;
      flipped.other = ev.a;
      flipped.normal = -ev.contact.normal;
      flipped.relativeVelocity = -ev.contact.relativeVelocity;
      deliver(ev.b, ev.idB, flipped, *ev.a, ev.trigger);
    }
  }
  events_.clear();
  dispatchingNow_ = false;
}

// ------------------------------------------------------------------ ray casts

bool PhysicsWorld::RayHitsCollider(const Collider* c, const Vec3& o, const Vec3& d, float maxT, float& t,
                                   Vec3& normal) const {
  const btTransform& tr = c->record_->object->getWorldTransform();
  switch (c->kind_) {
  case Collider::Kind::Sphere: {
    const float r = c->record_->worldRadius;
    const Vec3 oc = o - FromBt(tr.getOrigin());
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0) return false; // origin inside
    const float b = glm::dot(oc, d);
    if (b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxT) return false;
    normal = maths::Normalized(oc + d * t);
    return true;
  }
  case Collider::Kind::Box: {
    const Vec3 h = c->record_->worldHalf;
    const btMatrix3x3& basis = tr.getBasis();
    const btVector3 rel = ToBt(o) - tr.getOrigin();
    const btVector3 dd = ToBt(d);
    // Into the box's frame: the transpose of the basis.
    const Vec3 lo(basis.tdotx(rel), basis.tdoty(rel), basis.tdotz(rel));
    const Vec3 ld(basis.tdotx(dd), basis.tdoty(dd), basis.tdotz(dd));
    if (std::fabs(lo.x) < h.x && std::fabs(lo.y) < h.y && std::fabs(lo.z) < h.z) return false;
    float t0 = -std::numeric_limits<float>::infinity();
    float t1 = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(ld[i]) < 1e-12f) {
        if (std::fabs(lo[i]) > h[i]) return false;
        continue;
      }
      const float inv = 1.0f / ld[i];
      float a = (-h[i] - lo[i]) * inv;
      float b = (h[i] - lo[i]) * inv;
      if (a > b) std::swap(a, b);
      if (a > t0) {
        t0 = a;
        axis = i;
        sign = ld[i] > 0 ? -1.0f : 1.0f;
      }
      t1 = std::min(t1, b);
    }
    if (axis < 0 || t0 > t1 || t1 < 0) return false;
    t = std::max(t0, 0.0f);
    if (t > maxT) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = FromBt(basis * n);
    return true;
  }
  case Collider::Kind::Mesh: {
    if (!c->record_->bvh) return false;
    float t0 = 0, t1 = 0;
    // Padded: the bounds of a flat mesh have no thickness.
    const Vec3 pad(1e-3f);
    if (!RayAabb(o, d, c->record_->boundsMin - pad, c->record_->boundsMax + pad, maxT, t0, t1)) return false;
    const Vec3 s = c->record_->worldScale;
    const Vec3 ss(s.x < 0 ? std::min(s.x, -1e-4f) : std::max(s.x, 1e-4f),
                  s.y < 0 ? std::min(s.y, -1e-4f) : std::max(s.y, 1e-4f),
                  s.z < 0 ? std::min(s.z, -1e-4f) : std::max(s.z, 1e-4f));
    const btMatrix3x3& basis = tr.getBasis();
    const btVector3 rel = ToBt(o) - tr.getOrigin();
    const btVector3 dd = ToBt(d);
    const btVector3 lo = btVector3(basis.tdotx(rel), basis.tdoty(rel), basis.tdotz(rel)) / ToBt(ss);
    const btVector3 ld = btVector3(basis.tdotx(dd), basis.tdoty(dd), basis.tdotz(dd)) / ToBt(ss);
    const bool flipped = ss.x * ss.y * ss.z < 0;
    FrontFaceRay cb(lo, ld, t0, std::min(t1, maxT), flipped);
    c->record_->bvh->performRaycast(&cb, lo + ld * t0, lo + ld * t1);
    if (!cb.found()) return false;
    t = cb.t();
    normal = maths::Normalized(FromBt(basis * (cb.normal() / ToBt(ss))));
    return true;
  }
  case Collider::Kind::Prism: {
    if (!c->record_->prismShape) return false;
    float t0 = 0, t1 = 0;
    const Vec3 pad(1e-3f);
    if (!RayAabb(o, d, c->record_->boundsMin - pad, c->record_->boundsMax + pad, maxT, t0, t1)) return false;
    // The shape's frame carries the scale already: only the rotation is undone.
    const btMatrix3x3& basis = tr.getBasis();
    const btVector3 rel = ToBt(o) - tr.getOrigin();
    const btVector3 dd = ToBt(d);
    const Vec3 lo(basis.tdotx(rel), basis.tdoty(rel), basis.tdotz(rel));
    const Vec3 ld(basis.tdotx(dd), basis.tdoty(dd), basis.tdotz(dd));
    Vec3 n(0.0f);
    if (!c->record_->prismShape->Raycast(lo, ld, maxT, t, n)) return false;
    normal = FromBt(basis * ToBt(n));
    return true;
  }
  }
  return false;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit) {
  if (!(maxDistance >= 0)) return false;
  const float len = glm::length(direction);
  if (!(len > 1e-12f)) return false;
  const Vec3 d = direction / len;
  SyncToBullet(layerMask); // code may have moved things since the last step
  bool found = false;
  float best = maxDistance;
  Vec3 bestNormal(0.0f);
  Collider* bestCollider = nullptr;
  for (Collider* c : colliders_) {
    if (!((layerMask >> c->record_->syncedLayer) & 1u)) continue;
    float t = 0;
    Vec3 n(0.0f);
    if (!RayHitsCollider(c, origin, d, best, t, n)) continue;
    if (found && !(t < best)) continue;
    found = true;
    best = t;
    bestNormal = n;
    bestCollider = c;
  }
  if (!found) return false;
  hit.point = origin + d * best;
  hit.normal = bestNormal;
  hit.distance = best;
  hit.collider = bestCollider;
  hit.object = &bestCollider->gameObject();
  return true;
}

bool Physics::Raycast(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask) {
  return scene.physics().Raycast(origin, direction, maxDistance, layerMask, hit);
}
