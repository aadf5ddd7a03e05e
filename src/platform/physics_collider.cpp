/*
 * Puts a collider into its scene's physics world, takes it out again, and builds and sizes the
 * Bullet shape that stands for it. Enabling and disabling go through the world's Add and Remove,
 * while destruction also cuts the link to the body. Shapes are made in two stages that share the
 * record: MakeShape builds one from the subclass's fields, then ApplyScale fits it to the object's
 * scale and stores the sizes the ray casts read. ApplyScale dereferences the record's shape, so a
 * shape must have been stored there first.
 */
#include "platform/log.h"
#include "platform/physics_bullet.h"

// ------------------------------------------------------------------ Collider

Collider::Collider(Kind kind) : kind_(kind), record_(std::make_unique<Record>()) {}
Collider::~Collider() { LeaveWorld(); }

// Clears the link on both sides, so the body is not left pointing at a destroyed collider. The
// world's Remove runs first, while body_ is still set.
void Collider::LeaveWorld() {
  if (world_) world_->Remove(this);
  if (body_) body_->collider_ = nullptr;
  body_ = nullptr;
}

void Collider::OnEnable() { scene().physics().Add(this); }
// The body link stays: only LeaveWorld cuts it.
void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const { return body_; }
Vec3 Collider::boundsMin() const { return record_->boundsMin; }
Vec3 Collider::boundsMax() const { return record_->boundsMax; }

std::unique_ptr<btCollisionShape> Collider::Record::MakeShape(Collider& c) {
  Record& r = *c.record_;
  // A raw pointer into the shape, so it is cleared first and stays null for every kind but a prism
  // with an outline.
  r.prismShape = nullptr;
  switch (c.kind_) {
  case Kind::Sphere:
    return std::make_unique<btSphereShape>(static_cast<const SphereCollider&>(c).radius);
  case Kind::Box:
    // Bullet takes half extents: a size of (2, 1, 4) becomes (1, 0.5, 2).
    return std::make_unique<btBoxShape>(ToBt(SafeScale(static_cast<const BoxCollider&>(c).size) * 0.5f));
  case Kind::Prism: {
    const auto& prism = static_cast<const PrismCollider&>(c).prism;
    if (!prism) {
      spdlog::warn("prism collider on '{}' has no shape", c.gameObject().name());
      // An empty shape rather than null, since ApplyScale dereferences whatever was made. With
      // prismShape null, scaling and ray casts skip this collider.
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
  // The tree refers to the triangle array, so it goes first.
  r.bvh.reset();
  r.triangles.reset();
  const auto& mesh = mc.mesh;
  if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) {
    spdlog::warn("mesh collider on '{}' has no triangles", c.gameObject().name());
    return std::make_unique<btEmptyShape>();
  }
  // Leftover indices are dropped: 8 indices make 2 triangles.
  const int triCount = static_cast<int>(mesh->indices.size() / 3);
  // The indices are 32-bit and the vertices float triples, as Bullet reads them.
  r.triangles = std::make_unique<btTriangleIndexVertexArray>(
      triCount, reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->indices.data())),
      3 * static_cast<int>(sizeof(uint32_t)), static_cast<int>(mesh->vertices.size()),
      const_cast<btScalar*>(&mesh->vertices[0].x), static_cast<int>(sizeof(Vec3)));
  // Built for convex colliders too: contacts then use the hull, but ray casts still run on the
  // real triangles.
  r.bvh = std::make_unique<btBvhTriangleMeshShape>(r.triangles.get(), true);
  if (mc.convex) {
    auto hull = std::make_unique<btConvexHullShape>(
        &mesh->vertices[0].x, static_cast<int>(mesh->vertices.size()), static_cast<int>(sizeof(Vec3)));
    hull->optimizeConvexHull();
    return hull;
  }
  // The wrapper carries the scale, so a new scale does not rebuild the tree.
  return std::make_unique<btScaledBvhTriangleMeshShape>(r.bvh.get(), btVector3(1, 1, 1));
}

void Collider::Record::ApplyScale(Collider& c, const Vec3& worldScale) {
  Record& r = *c.record_;
  btCollisionShape& shape = *r.shape;
  const Vec3 s = SafeScale(worldScale);
  switch (c.kind_) {
  case Kind::Sphere:
    // A sphere stays round, so the largest axis wins: radius 0.5 under scale (1, 2, 3) gives 1.5.
    r.worldRadius = std::max(static_cast<const SphereCollider&>(c).radius, 1e-4f) * std::max({s.x, s.y, s.z});
    static_cast<btSphereShape&>(shape).setUnscaledRadius(r.worldRadius);
    break;
  case Kind::Box:
    // The Bullet box already has its half size, so it gets only the scale; worldHalf holds the
    // product.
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
// Leaves here because the base destructor runs only after the mesh member is gone.
MeshCollider::~MeshCollider() { LeaveWorld(); }

PrismCollider::PrismCollider() : Collider(Kind::Prism) {}
PrismCollider::~PrismCollider() { LeaveWorld(); }
