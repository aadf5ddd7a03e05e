#pragma once
// Rigid-body physics behind the engine (Bullet). One world per scene, made the first
// time a collider is enabled there, stepped by the engine's fixed step.
//
// - Colliders are components. An object with a Collider and no Rigidbody is a static
//   collider (code may still move or scale it; the world follows before the next
//   step). A Rigidbody makes the first collider on its object a dynamic body (or a
//   kinematic one, which only code moves).
// - Sizes are multiplied by the object's world scale (lossyScale). A sphere takes the
//   largest scale component.
// - Objects that leave the active hierarchy leave the world; coming back they start
//   at rest. Inactive objects cost nothing per step.
// - After each step, dynamic bodies write their pose to their objects, then the
//   contacts and trigger overlaps that began in that step are collected.
//   DispatchEvents() calls OnCollision / OnTriggerEnter on every active, started
//   behaviour of both objects, pairs in a fixed order; a callback may deactivate,
//   move or destroy objects (later calls to objects gone meanwhile are skipped).
// - A pair reports once when it begins touching, not for every step it persists.
// - Same build and same inputs give bit-identical poses: bodies join the world in the
//   order they are enabled, and nothing reads a clock.
// - A PrismCollider (a flat-topped solid: floors and platforms) meets spheres and rays
//   in closed form, where a triangle mesh tests every triangle near the point.
#include "platform/maths.h"
#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class NavMeshSurface;
class PhysicsWorld;
class Rigidbody;

namespace Physics {
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr int kMaxContactPoints = 4;
} // namespace Physics

// Triangles for a MeshCollider, in the object's local space. Triangles wind
// counter-clockwise seen from the front (outside); ray casts only hit front faces,
// so a ray starting inside a closed mesh passes out of it.
struct CollisionMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices; // three per triangle
};

// A flat-topped solid: a simple polygon in the object's local x/z plane, extruded
// between two local heights. Immutable and shared, like a CollisionMesh.
class PrismShape {
public:
  // Null (with a log line) unless the outline is a simple polygon of three or more
  // corners that encloses an area, and bottom < top. Either winding is taken.
  static std::shared_ptr<const PrismShape> Make(const std::vector<Vec2>& outline, float top, float bottom);

  // Counter-clockwise in (x, z): the outward normal of an edge a -> b is (d.y, -d.x)
  // for d = b - a.
  const std::vector<Vec2>& outline() const { return outline_; }
  // The top face as triangles of outline corners, three indices each, wound to face up
  // (+y) as a CollisionMesh's are; the bottom is the same, facing down.
  const std::vector<uint32_t>& topTriangles() const { return topTriangles_; }
  float top() const { return top_; }
  float bottom() const { return bottom_; }
  Vec2 boundsMin() const { return boundsMin_; }
  Vec2 boundsMax() const { return boundsMax_; }

private:
  PrismShape() = default;
  std::vector<Vec2> outline_;
  std::vector<uint32_t> topTriangles_;
  float top_ = 0.0f;
  float bottom_ = 0.0f;
  Vec2 boundsMin_{0.0f};
  Vec2 boundsMax_{0.0f};
};

// ------------------------------------------------------------------ colliders

class Collider : public Component {
public:
  ~Collider() override;

  // Sensor only: no collision response; overlaps report OnTriggerEnter. Ray casts
  // still see triggers.
  bool isTrigger = false;
  float friction = 0.5f;
  float bounciness = 0.0f;

  // The body this collider belongs to (a Rigidbody on the same object), or null.
  Rigidbody* attachedRigidbody() const;
  // World-space bounds as the world last saw them (empty box when not in a world).
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;
  // In the scene's world right now (active in the hierarchy and enabled).
  bool inWorld() const { return world_ != nullptr; }

protected:
  enum class Kind : uint8_t { Sphere, Box, Mesh, Prism };
  explicit Collider(Kind kind);
  // Leaves the world now (derived destructors call it before their shape data goes).
  void LeaveWorld();
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  // The world's side of a collider: the Bullet shape and object, and what was last
  // synchronised to them (physics_bullet.h).
  struct Record;
  Kind kind_;
  PhysicsWorld* world_ = nullptr;
  uint32_t id_ = 0; // per-world order of joining; 0 when out of the world
  Rigidbody* body_ = nullptr;
  std::unique_ptr<Record> record_;
};

class SphereCollider : public Collider {
public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;
  Vec3 center{0.0f};
};

class BoxCollider : public Collider {
public:
  BoxCollider() : Collider(Kind::Box) {}
  Vec3 size{1.0f};   // full extents at scale 1
  Vec3 center{0.0f}; // local offset of the box centre
};

// A triangle mesh. Concave meshes are for static colliders (and kinematic bodies);
// a dynamic body needs `convex` (its hull is used for contacts).
class MeshCollider : public Collider {
public:
  MeshCollider();
  ~MeshCollider() override;
  // Shared and immutable: the world keeps pointers into it. Set before enabling;
  // assigning a different mesh later rebuilds the shape at the next step.
  std::shared_ptr<const CollisionMesh> mesh;
  bool convex = false;
};

// A PrismShape: static colliders (and kinematic bodies) only. Spheres rest on it and
// rays hit it as on the same solid made of triangles, at a fraction of the cost.
class PrismCollider : public Collider {
public:
  PrismCollider();
  ~PrismCollider() override;
  // Set before enabling; assigning a different shape later rebuilds at the next step.
  std::shared_ptr<const PrismShape> prism;
};

// ------------------------------------------------------------------ bodies

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
public:
  ~Rigidbody() override;

  float mass = 1.0f;           // read when the body joins the world or on SetMass
  bool useGravity = true;      // checked every step
  bool freezeRotation = false; // no turning by contacts; code sets the heading
  float drag = 0.0f;           // linear damping per second
  float angularDrag = 0.05f;

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void SetMass(float m);

  // Kinematic bodies are moved only by code (their object's pose) and push dynamic
  // bodies without being pushed. Switching either way leaves the body at rest.
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);

  Collider* collider() const { return collider_; }

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class PhysicsWorld;
  friend class Collider;
  bool kinematic_ = false;
  Collider* collider_ = nullptr; // while in a world
  Vec3 velocity_{0.0f};          // kept while out of the world
  Vec3 angularVelocity_{0.0f};
  bool syncedUseGravity_ = true;
  bool syncedFreeze_ = false;
};

// ------------------------------------------------------------------ events, queries

// A contact as seen from one side: `self` is the collider whose behaviours are
// called, `other` the one it touched. `normal` points from other toward self (the
// direction that pushes self away).
struct Contact {
  Collider* self = nullptr;
  Collider* other = nullptr;
  Vec3 normal{0.0f};
  Vec3 relativeVelocity{0.0f}; // self's velocity minus other's, after the step
  int pointCount = 0;
  std::array<Vec3, Physics::kMaxContactPoints> points{};

  GameObject& otherObject() const { return other->gameObject(); }
  const Vec3& point(int i) const { return points[static_cast<size_t>(i)]; }
};

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  GameObject* object = nullptr; // the collider's object (tag, layer, position)
};

class PhysicsWorld {
public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Pushes moved objects to their bodies, simulates `dt` seconds, writes body poses
  // back to their objects and collects the contacts that began.
  void Step(float dt);
  // Calls OnCollision / OnTriggerEnter for the contacts collected by Step().
  void DispatchEvents();

  // Closest hit along the ray within maxDistance among colliders on layers in
  // `layerMask`. Triggers are hit; a collider whose inside holds the origin is not.
  // `direction` need not be unit length; a zero direction hits nothing.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
               RaycastHit& hit);

  // Whether layers a and b collide (both ways). Every pair collides by default.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);

  Scene& scene() const { return scene_; }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  // Colliders in the world, in joining order.
  const std::vector<Collider*>& colliders() const { return colliders_; }

  // --- used by components (not for game code)
  void Add(Collider* c);
  void Remove(Collider* c);
  void AttachBody(Rigidbody* rb);
  void DetachBody(Rigidbody* rb);
  void RefreshBodyType(Rigidbody* rb);

  // The navigation surface of this scene (owned by its object; set by NavMeshSurface).
  NavMeshSurface* navSurface = nullptr;

private:
  struct Impl;
  struct Event {
    uint64_t key;
    Collider* a;
    Collider* b;
    uint32_t idA;
    uint32_t idB;
    bool trigger;
    Contact contact; // as seen from a
  };

  Scene& scene_;
  std::unique_ptr<Impl> impl_;
  std::vector<Collider*> colliders_; // in the world, in joining order
  std::vector<uint64_t> touching_;   // pairs touching after the last step, sorted
  std::vector<uint64_t> scratchPairs_;
  std::vector<Event> events_;
  std::array<uint32_t, 32> layerMasks_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  uint32_t nextId_ = 1;
  bool dispatchingNow_ = false;

  void SyncToBullet(uint32_t layerMask = Physics::kAllLayers);
  void SyncCollider(Collider* c, bool force);
  void SyncFromBullet();
  void CollectContacts();
  void MakeObject(Collider* c);
  // The steps of MakeObject: the shape and the Bullet object the collider needs now (a
  // body when it has a Rigidbody), and a body's mass, pose, velocity and damping.
  void MakeShapeAndObject(Collider* c);
  void SetUpBody(Collider* c, int flags, const Quat& rot, const Vec3& centre);
  void InsertObject(Collider* c);
  void RemoveObject(Collider* c);
  void ReinsertAll();
  void UpdateBounds(Collider* c);
  bool RayHitsCollider(const Collider* c, const Vec3& o, const Vec3& d, float maxT, float& t,
                       Vec3& normal) const;
};

namespace Physics {
// Ray cast in the scene's world (made when first asked for).
bool Raycast(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
} // namespace Physics
