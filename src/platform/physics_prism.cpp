/*
 * Teaches Bullet to collide its convex shapes with an upright solid that has a flat outline, a top
 * and a bottom. Register fills the dispatcher's table, which then creates one of two algorithms
 * per pair: spheres ask the shape for its nearest point, other convex shapes are fed its
 * triangles. Both work in the prism's own frame, on corners and heights that SetScale has already
 * multiplied out. A change of scale must therefore go through SetScale, or contacts, bounds and
 * ray casts would keep the old size.
 */
#include "platform/physics_prism.h"

#include "platform/prism_geometry.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

namespace {

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// A sphere against the solid: one contact at the solid's point nearest the centre,
// kept in a manifold of its own as Bullet's sphere-box pair does.
class SpherePrismAlgorithm : public btActivatingCollisionAlgorithm {
public:
  // With swapped set the pair arrived as (prism, sphere). The manifold is always requested as
  // (sphere, prism), so the contact normal has one meaning in both orders. If the dispatcher says
  // the two need no collision, manifold_ stays null and the other methods skip it.
  SpherePrismAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                       const btCollisionObjectWrapper* b, bool swapped)
      : btActivatingCollisionAlgorithm(ci, a, b), swapped_(swapped) {
    const btCollisionObject* sphere = (swapped ? b : a)->getCollisionObject();
    const btCollisionObject* prism = (swapped ? a : b)->getCollisionObject();
    if (m_dispatcher->needsCollision(sphere, prism)) manifold_ = m_dispatcher->getNewManifold(sphere, prism);
  }
  // The manifold was taken from the dispatcher by this object, so it must be given back here.
  ~SpherePrismAlgorithm() override {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& /*info*/, btManifoldResult* out) override {
    if (!manifold_) return;
    const btCollisionObjectWrapper* sphereWrap = swapped_ ? b : a;
    const btCollisionObjectWrapper* prismWrap = swapped_ ? a : b;
    const auto& shape = *static_cast<const PrismBulletShape*>(prismWrap->getCollisionShape());
    const btScalar radius = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape())->getRadius();
    const btTransform& t = prismWrap->getWorldTransform();
    Vec3 onSurface, normal;
    float distance = 0;
    // The inverse transform undoes position and rotation only; the scale is already in the shape's
    // corners.
    shape.Nearest(FromBt(t.invXform(sphereWrap->getWorldTransform().getOrigin())), onSurface, normal,
                  distance);
    out->setPersistentManifold(manifold_);
    // Negative means overlap: a centre 0.4 above the top with radius 0.5 gives -0.1. Small
    // positive gaps still make a contact, up to the manifold's breaking threshold.
    const btScalar depth = distance - radius;
    // The manifold's bodies are (sphere, prism): its normal points from the prism to
    // the sphere and its point lies on the prism, whichever way round the pair came.
    if (depth < manifold_->getContactBreakingThreshold())
      out->addContactPoint(t.getBasis() * ToBt(normal), t * ToBt(onSurface), depth);
    // Contacts persist between steps, so old ones are re-measured at the new positions and dropped
    // once the shapes have parted.
    if (manifold_->getNumContacts()) out->refreshContactPoints();
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    // 1 means the whole motion of the step is free: this pair never shortens it.
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
      // The memory comes from the dispatcher, so the object is built in place and must not be
      // deleted by hand.
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SpherePrismAlgorithm));
      return new (mem) SpherePrismAlgorithm(ci, a, b, m_swapped);
    }
  };

private:
  btPersistentManifold* manifold_ = nullptr;
  bool swapped_;
};

// Any other convex shape: the triangles of the solid near it, through Bullet's own
// convex-triangle callback (its convex-concave pair would take our type for another).
ATTRIBUTE_ALIGNED16(class) ConvexPrismAlgorithm : public btActivatingCollisionAlgorithm {
public:
  // The callback member holds Bullet vectors, which need 16-byte alignment when SIMD is on.
  BT_DECLARE_ALIGNED_ALLOCATOR();
  // The callback takes a manifold from the dispatcher when constructed and releases it when
  // destroyed, so this class needs no destructor of its own.
  ConvexPrismAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                       const btCollisionObjectWrapper* b, bool swapped)
      : btActivatingCollisionAlgorithm(ci, a, b), triangles_(ci.m_dispatcher1, a, b, swapped),
        swapped_(swapped) {}

  // The order matters. setTimeStepAndCounters works out the convex shape's box in the prism's
  // frame, and processAllTriangles then uses that box to choose triangles. Each chosen triangle
  // comes back through the callback, which adds its contacts to the shared manifold.
  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    const btCollisionObjectWrapper* convexWrap = swapped_ ? b : a;
    const btCollisionObjectWrapper* prismWrap = swapped_ ? a : b;
    const auto* shape = static_cast<const btConcaveShape*>(prismWrap->getCollisionShape());
    out->setPersistentManifold(triangles_.m_manifoldPtr);
    triangles_.setTimeStepAndCounters(shape->getMargin(), info, convexWrap, prismWrap, out);
    triangles_.m_manifoldPtr->setBodies(convexWrap->getCollisionObject(), prismWrap->getCollisionObject());
    shape->processAllTriangles(&triangles_, triangles_.getAabbMin(), triangles_.getAabbMax());
    out->refreshContactPoints();
    // The wrappers belong to this call only, so the callback must not keep pointers to them.
    triangles_.clearWrapperData();
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray & manifolds) override {
    if (triangles_.m_manifoldPtr) manifolds.push_back(triangles_.m_manifoldPtr);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexPrismAlgorithm));
      return new (mem) ConvexPrismAlgorithm(ci, a, b, m_swapped);
    }
  };

private:
  btConvexTriangleCallback triangles_;
  bool swapped_;
};

} // namespace

// The prism must not be null; MakeShape checks that before it gets here. corners_ is sized once,
// since SetScale only overwrites its entries.
PrismBulletShape::PrismBulletShape(std::shared_ptr<const PrismShape> prism) : prism_(std::move(prism)) {
  // Register uses this same type as its key; with another value the dispatcher would not pick the
  // algorithms above.
  m_shapeType = CUSTOM_CONCAVE_SHAPE_TYPE;
  // No margin: contacts lie on the true faces, not on a shell around them.
  m_collisionMargin = 0;
  corners_.resize(prism_->outline().size());
  SetScale(Vec3(1.0f));
}

// Recomputes everything the queries read. The outline is two-dimensional, with its y running along
// the world's z, hence scale.z on the second coordinate.
void PrismBulletShape::SetScale(const Vec3& scale) {
  scale_ = scale;
  localScaling_ = ToBt(scale);
  const auto& outline = prism_->outline();
  for (size_t i = 0; i < outline.size(); ++i)
    corners_[i] = Vec2(outline[i].x * scale.x, outline[i].y * scale.z);
  // Mirroring one of x and z reverses the outline's winding; mirroring both is a half turn and
  // keeps it.
  ccw_ = scale.x * scale.z > 0;
  // A negative y scale turns the solid over: top 2 and bottom 1 under -1 become -2 and -1, so they
  // are sorted again.
  const float a = prism_->top() * scale.y, b = prism_->bottom() * scale.y;
  top_ = std::max(a, b);
  bottom_ = std::min(a, b);
  const Vec2 s(scale.x, scale.z);
  // Sorted for the same reason: bounds 1 to 3 under -2 give -2 and -6.
  const Vec2 lo = glm::min(prism_->boundsMin() * s, prism_->boundsMax() * s);
  const Vec2 hi = glm::max(prism_->boundsMin() * s, prism_->boundsMax() * s);
  localMin_ = btVector3(lo.x, bottom_, lo.y);
  localMax_ = btVector3(hi.x, top_, hi.y);
}

// Bullet's own setter takes the same path, so the corners and bounds cannot lag behind the
// reported scaling.
void PrismBulletShape::setLocalScaling(const btVector3& scaling) { SetScale(FromBt(scaling)); }

void PrismBulletShape::calculateLocalInertia(btScalar /*mass*/, btVector3& inertia) const {
  inertia.setValue(0, 0, 0); // static or kinematic only
}

void PrismBulletShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
  btTransformAabb(localMin_, localMax_, getMargin(), t, aabbMin, aabbMax);
}

// Splits space by the outline seen from above: over or under it, inside the solid, or beside it.
// The first two are settled by heights, and the outline's edges are searched only when neither
// applies.
void PrismBulletShape::Nearest(const Vec3& p, Vec3& onSurface, Vec3& normal, float& distance) const {
  const size_t n = corners_.size();
  const Vec2 q(p.x, p.z);
  const bool over = prism::Inside(corners_.data(), n, q);
  // Straight above or below the outline, the face there is nearest: no edge needed.
  if (over && p.y >= top_) {
    onSurface = Vec3(p.x, top_, p.z);
    normal = Vec3(0, 1, 0);
    distance = p.y - top_;
    return;
  }
  if (over && p.y <= bottom_) {
    onSurface = Vec3(p.x, bottom_, p.z);
    normal = Vec3(0, -1, 0);
    distance = bottom_ - p.y;
    return;
  }
  Vec2 edge, outward;
  // side is the distance from q to the outline in the plane, edge the nearest point on it and
  // outward the direction out of the solid there.
  const float side = prism::Boundary(corners_.data(), n, ccw_, q, edge, outward);
  if (over) {
    // Inside the solid: out through the nearest face.
    const float up = top_ - p.y, down = p.y - bottom_;
    // The shallowest way out wins, ties going to the top, then the bottom. With heights 0 to 1,
    // p.y 0.7 and side 0.5, up is 0.3, so the top face is chosen with distance -0.3.
    if (up <= down && up <= side) {
      onSurface = Vec3(p.x, top_, p.z);
      normal = Vec3(0, 1, 0);
      distance = -up;
    } else if (down <= side) {
      onSurface = Vec3(p.x, bottom_, p.z);
      normal = Vec3(0, -1, 0);
      distance = -down;
    } else {
      onSurface = Vec3(edge.x, p.y, edge.y);
      normal = Vec3(outward.x, 0, outward.y);
      distance = -side;
    }
    return;
  }
  // Beside the outline, the nearest point is on the wall, or on its rim when p is higher or lower.
  // With heights 0 to 2, an edge 3 away and p.y 6, the offset is 3 across and 4 up, so the
  // distance is 5.
  onSurface = Vec3(edge.x, std::clamp(p.y, bottom_, top_), edge.y);
  const Vec3 away = p - onSurface;
  distance = glm::length(away);
  // A point on the wall itself has no offset to normalise, so the edge's own direction stands in.
  normal = distance > 1e-6f ? away / distance : Vec3(outward.x, 0, outward.y);
}

bool PrismBulletShape::Raycast(const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal) const {
  return prism::RayEnter(corners_.data(), corners_.size(), ccw_, bottom_, top_, o, d, maxT, t, normal);
}

// Builds the triangles on the fly from the scaled corners and passes on those whose boxes touch
// the query box. Indices advance whether or not a triangle is passed on, so each one keeps its
// number from query to query. For a square with two cap triangles, the caps take 0 to 3 and the
// walls 4 to 11.
void PrismBulletShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                           const btVector3& aabbMax) const {
  auto offer = [&](btVector3 a, btVector3 b, btVector3 c, int index) {
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    lo.setMin(c);
    hi.setMax(b);
    hi.setMax(c);
    if (!TestAabbAgainstAabb2(lo, hi, aabbMin, aabbMax)) return;
    btVector3 tri[3] = {a, b, c};
    callback->processTriangle(tri, 0, index);
  };
  auto at = [&](uint32_t i, float y) { return btVector3(corners_[i].x, y, corners_[i].y); };
  const auto& top = prism_->topTriangles();
  int index = 0;
  for (size_t k = 0; k + 2 < top.size(); k += 3, ++index) {
    offer(at(top[k], top_), at(top[k + 1], top_), at(top[k + 2], top_), index);
    // The bottom uses the same triangle with two corners exchanged, so it faces the opposite way
    // from the top.
    offer(at(top[k], bottom_), at(top[k + 2], bottom_), at(top[k + 1], bottom_), ++index);
  }
  const auto n = static_cast<uint32_t>(corners_.size());
  for (uint32_t i = 0; i < n; ++i) {
    // The last corner joins up with the first, closing the wall.
    const uint32_t j = (i + 1) % n;
    offer(at(i, top_), at(j, top_), at(j, bottom_), index++);
    offer(at(i, top_), at(j, bottom_), at(i, bottom_), index++);
  }
}

// Must run before the dispatcher makes algorithms for any prism pair. The create functions are
// static because the dispatcher keeps only pointers to them; all worlds share them, and they hold
// nothing but the swapped flag.
void PrismBulletShape::Register(btCollisionDispatcher& dispatcher) {
  static SpherePrismAlgorithm::CreateFunc sphere, sphereSwapped;
  static ConvexPrismAlgorithm::CreateFunc convex, convexSwapped;
  sphereSwapped.m_swapped = true;
  convexSwapped.m_swapped = true;
  for (int type = 0; type < CONCAVE_SHAPES_START_HERE; ++type) {
    if (!btBroadphaseProxy::isConvex(type)) continue;
    const bool isSphere = type == SPHERE_SHAPE_PROXYTYPE;
    btCollisionAlgorithmCreateFunc* straight =
        isSphere ? static_cast<btCollisionAlgorithmCreateFunc*>(&sphere) : &convex;
    btCollisionAlgorithmCreateFunc* swapped =
        isSphere ? static_cast<btCollisionAlgorithmCreateFunc*>(&sphereSwapped) : &convexSwapped;
    // The table is looked up by ordered pair of types, so both orders are filled, the second with
    // the swapped creator.
    dispatcher.registerCollisionCreateFunc(type, CUSTOM_CONCAVE_SHAPE_TYPE, straight);
    dispatcher.registerCollisionCreateFunc(CUSTOM_CONCAVE_SHAPE_TYPE, type, swapped);
  }
}
