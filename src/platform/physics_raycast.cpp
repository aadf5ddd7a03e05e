/*
 * Finds the nearest collider a ray meets, with the point, normal and distance of the hit. The
 * world's Raycast makes the direction unit length, brings the Bullet objects up to date, then
 * tries the colliders on the chosen layers, shortening the ray to the best hit so far. Each kind
 * of shape has its own test, which reads the transform and scaled sizes kept in the collider's
 * record, so the sync has to come first. Since the direction is a unit vector, each t is a
 * distance in world units.
 */
#include "platform/physics_bullet.h"

#include <limits>

namespace {

// Slab test of a ray against an axis-aligned box; [t0, t1] is the part inside.
bool RayAabb(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi, float maxT, float& t0, float& t1) {
  // Starts with the whole ray and cuts it down axis by axis. From the origin along +x, a box
  // spanning 2 to 4 leaves [2, 4]; a ray that starts inside keeps t0 at 0.
  t0 = 0.0f;
  t1 = maxT;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: the division would blow up, and the ray is between them for
    // its whole length or not at all.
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
  // best_ starts at the far limit, so one comparison handles both the ray's end and the nearest
  // hit so far.
  FrontFaceRay(const btVector3& o, const btVector3& d, float t0, float t1, bool flipped)
      : o_(o), d_(d), t0_(t0), best_(t1), flipped_(flipped) {}
  // Solves for the hit as a distance t and two weights u and v along the triangle's edges. The
  // point is inside when neither weight is negative and their sum is at most 1.
  void processTriangle(btVector3* tri, int, int) override {
    const btVector3 e1 = tri[1] - tri[0];
    const btVector3 e2 = tri[2] - tri[0];
    btVector3 n = e1.cross(e2);
    // A mirroring scale reverses the winding, so the side that counts as the front is turned back
    // here.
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
    // The tree may offer triangles in any order; shrinking best_ with each hit leaves the nearest
    // at the end.
    if (t < t0_ || t > best_) return;
    best_ = t;
    // Not unit length: RayMesh normalises it after applying the scale.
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

} // namespace

// ------------------------------------------------------------------ ray casts

// A sphere: from its centre and world radius.
bool Collider::Record::RaySphere(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t,
                                 Vec3& normal) {
  const btTransform& tr = c.record_->object->getWorldTransform();
  const float r = c.record_->worldRadius;
  const Vec3 oc = o - FromBt(tr.getOrigin());
  // With a unit direction the hit solves t² + 2bt + cc = 0. For a sphere of radius 1 centred 5
  // ahead, cc is 24, b is -5 and disc is 1, so t is 4.
  const float cc = glm::dot(oc, oc) - r * r;
  if (cc < 0) return false; // origin inside
  const float b = glm::dot(oc, d);
  // The origin is outside and the centre lies behind it, so the ray only moves away.
  if (b > 0) return false;
  const float disc = b * b - cc;
  if (disc < 0) return false;
  t = std::max(0.0f, -b - std::sqrt(disc));
  if (t > maxT) return false;
  normal = maths::Normalized(oc + d * t);
  return true;
}

// A box, in its own frame.
bool Collider::Record::RayBox(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t,
                              Vec3& normal) {
  const btTransform& tr = c.record_->object->getWorldTransform();
  const Vec3 h = c.record_->worldHalf;
  const btMatrix3x3& basis = tr.getBasis();
  const btVector3 rel = ToBt(o) - tr.getOrigin();
  const btVector3 dd = ToBt(d);
  // Into the box's frame: the transpose of the basis.
  const Vec3 lo(basis.tdotx(rel), basis.tdoty(rel), basis.tdotz(rel));
  const Vec3 ld(basis.tdotx(dd), basis.tdoty(dd), basis.tdotz(dd));
  // Strict comparisons: an origin exactly on a face is not inside and can still hit.
  if (std::fabs(lo.x) < h.x && std::fabs(lo.y) < h.y && std::fabs(lo.z) < h.z) return false;
  // Starts at minus infinity, not 0, so that a ray starting on a face still records which axis it
  // enters by.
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
    // The face entered last is where the ray gets into the box. Moving along +x it enters by the
    // -x face, hence the opposite sign: from x = -3 towards a half size of 1, t is 2 and the
    // normal is -x.
    if (a > t0) {
      t0 = a;
      axis = i;
      sign = ld[i] > 0 ? -1.0f : 1.0f;
    }
    t1 = std::min(t1, b);
  }
  // Misses when no axis was crossed, when the ray leaves one pair of faces before entering
  // another, or when the box lies wholly behind.
  if (axis < 0 || t0 > t1 || t1 < 0) return false;
  t = std::max(t0, 0.0f);
  if (t > maxT) return false;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  normal = FromBt(basis * n);
  return true;
}

// A triangle mesh: its front faces, in its unscaled frame (mirroring flips them).
bool Collider::Record::RayMesh(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t,
                               Vec3& normal) {
  const btTransform& tr = c.record_->object->getWorldTransform();
  // No tree exists when the mesh had no triangles.
  if (!c.record_->bvh) return false;
  float t0 = 0, t1 = 0;
  // Padded: the bounds of a flat mesh have no thickness.
  const Vec3 pad(1e-3f);
  // Besides rejecting misses early, this gives the stretch of ray inside the bounds, the only part
  // the tree is searched along.
  if (!RayAabb(o, d, c.record_->boundsMin - pad, c.record_->boundsMax + pad, maxT, t0, t1)) return false;
  const Vec3 s = c.record_->worldScale;
  // Keeps each sign but holds the size away from zero, since the ray is divided by it below.
  const Vec3 ss(s.x < 0 ? std::min(s.x, -1e-4f) : std::max(s.x, 1e-4f),
                s.y < 0 ? std::min(s.y, -1e-4f) : std::max(s.y, 1e-4f),
                s.z < 0 ? std::min(s.z, -1e-4f) : std::max(s.z, 1e-4f));
  const btMatrix3x3& basis = tr.getBasis();
  const btVector3 rel = ToBt(o) - tr.getOrigin();
  const btVector3 dd = ToBt(d);
  // Origin and direction are divided alike, so t keeps its world meaning although ld is no longer
  // a unit vector. At scale 2, a wall 10 away is 5 away in mesh space, but the direction is 0.5
  // long, so t is still 10.
  const btVector3 lo = btVector3(basis.tdotx(rel), basis.tdoty(rel), basis.tdotz(rel)) / ToBt(ss);
  const btVector3 ld = btVector3(basis.tdotx(dd), basis.tdoty(dd), basis.tdotz(dd)) / ToBt(ss);
  // Only an odd number of negative axes mirrors the mesh; two of them amount to a rotation.
  const bool flipped = ss.x * ss.y * ss.z < 0;
  FrontFaceRay cb(lo, ld, t0, std::min(t1, maxT), flipped);
  c.record_->bvh->performRaycast(&cb, lo + ld * t0, lo + ld * t1);
  if (!cb.found()) return false;
  t = cb.t();
  // Normals are divided by the scale where points are multiplied, or they would tilt off the
  // surface: (1, 1, 0) under scale (2, 1, 1) becomes (0.5, 1, 0) before normalising.
  normal = maths::Normalized(FromBt(basis * (cb.normal() / ToBt(ss))));
  return true;
}

// A prism, through its own shape.
bool Collider::Record::RayPrism(const Collider& c, const Vec3& o, const Vec3& d, float maxT, float& t,
                                Vec3& normal) {
  const btTransform& tr = c.record_->object->getWorldTransform();
  if (!c.record_->prismShape) return false;
  float t0 = 0, t1 = 0;
  const Vec3 pad(1e-3f);
  // Only a quick rejection here: the cast below still runs from the ray's own start up to maxT.
  if (!RayAabb(o, d, c.record_->boundsMin - pad, c.record_->boundsMax + pad, maxT, t0, t1)) return false;
  // The shape's frame carries the scale already: only the rotation is undone.
  const btMatrix3x3& basis = tr.getBasis();
  const btVector3 rel = ToBt(o) - tr.getOrigin();
  const btVector3 dd = ToBt(d);
  const Vec3 lo(basis.tdotx(rel), basis.tdoty(rel), basis.tdotz(rel));
  const Vec3 ld(basis.tdotx(dd), basis.tdoty(dd), basis.tdotz(dd));
  Vec3 n(0.0f);
  if (!c.record_->prismShape->Raycast(lo, ld, maxT, t, n)) return false;
  normal = FromBt(basis * ToBt(n));
  return true;
}

// c must not be null, and its record must already hold a Bullet object, because the tests read its
// transform unchecked.
bool PhysicsWorld::RayHitsCollider(const Collider* c, const Vec3& o, const Vec3& d, float maxT, float& t,
                                   Vec3& normal) const {
  switch (c->kind_) {
  case Collider::Kind::Sphere:
    return Collider::Record::RaySphere(*c, o, d, maxT, t, normal);
  case Collider::Kind::Box:
    return Collider::Record::RayBox(*c, o, d, maxT, t, normal);
  case Collider::Kind::Mesh:
    return Collider::Record::RayMesh(*c, o, d, maxT, t, normal);
  case Collider::Kind::Prism:
    return Collider::Record::RayPrism(*c, o, d, maxT, t, normal);
  }
  return false;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit) {
  // Written as a negation so that NaN is refused too; the length test below does the same.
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
    // One bit per layer: layer 3 is tested against mask value 8. It reads the layer as last
    // synced.
    if (!((layerMask >> c->record_->syncedLayer) & 1u)) continue;
    float t = 0;
    Vec3 n(0.0f);
    // Passing best as the limit lets each test give up on anything farther than the current hit.
    if (!RayHitsCollider(c, origin, d, best, t, n)) continue;
    // At equal distances the earlier collider in the list stays. The first hit is exempt, so one
    // at exactly maxDistance still counts.
    if (found && !(t < best)) continue;
    found = true;
    best = t;
    bestNormal = n;
    bestCollider = c;
  }
  if (!found) return false;
  // hit is written only on success; after a miss the caller's values are unchanged.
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
