#pragma once
// Bullet's side of a PrismCollider (engine-internal, the physics files only): a concave
// shape of our own type and the collision algorithms that meet it. A sphere's contact
// is the nearest point of the solid, worked out from the outline in one pass; any other
// convex shape is met triangle by triangle, as Bullet meets a triangle mesh.
#include "platform/physics.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

class PrismBulletShape : public btConcaveShape {
public:
  explicit PrismBulletShape(std::shared_ptr<const PrismShape> prism);

  // The object's scale, signs kept (a mirrored floor mirrors its outline).
  void SetScale(const Vec3& scale);
  const Vec3& scale() const { return scale_; }

  // Queries in the shape's frame with its scale applied (the collision object's frame).
  // The point of the solid nearest p, the unit normal out of the solid there, and the
  // distance (negative when p is inside).
  void Nearest(const Vec3& p, Vec3& onSurface, Vec3& normal, float& distance) const;
  // Where the ray first runs into the solid within maxT (see prism::RayEnter).
  bool Raycast(const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal) const;

  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
  void setLocalScaling(const btVector3& scaling) override;
  const btVector3& getLocalScaling() const override { return localScaling_; }
  void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
  const char* getName() const override { return "Prism"; }
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;

  // Registers the algorithms with a dispatcher (its configuration must outlive them).
  static void Register(btCollisionDispatcher& dispatcher);

private:
  std::shared_ptr<const PrismShape> prism_;
  std::vector<Vec2> corners_; // the outline with the scale applied
  bool ccw_ = true;           // false when the scale mirrors the outline
  float top_ = 0, bottom_ = 0;
  Vec3 scale_{1.0f};
  btVector3 localScaling_{1, 1, 1};
  btVector3 localMin_{0, 0, 0}, localMax_{0, 0, 0};
};
