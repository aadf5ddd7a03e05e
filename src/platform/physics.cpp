/*
 * Keeps a Bullet world in step with scene objects and turns new contacts into behaviour callbacks.
 * A step pushes changed colliders into Bullet, simulates once, writes dynamic poses back to their
 * objects and then compares the touching pairs with those of the step before. New pairs wait as
 * events until DispatchEvents runs, which has to happen before the next Step clears them. Changes
 * of body, shape or layer are only noticed or flagged at first; the next sync takes the object
 * out, makes it again and puts it back. Ids given on joining order the pairs and tell whether a
 * collider in an event is still the same member.
 */
#include "platform/log.h"
#include "platform/physics_bullet.h"

namespace {

// The smaller id goes in the high half, so ids (7, 3) and (3, 7) give the same key, and sorted
// keys run by the earlier joiner first.
uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a; }

// The user pointer is set in MakeShapeAndObject whenever a Bullet object is created.
Collider* ColliderOf(const btCollisionObject* o) { return static_cast<Collider*>(o->getUserPointer()); }

} // namespace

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

// Colliders and bodies can outlive the world, so each is unlinked here and no longer points to it.
// Unlike Remove, this leaves the bodies' stored velocities as they are.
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

// Bullet hands the new gravity to active bodies that lack the opt-out flag. A body whose
// useGravity was cleared since the last sync still lacks it, so the loop zeroes those again.
void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (Collider* c : colliders_)
    if (c->body_ && !c->body_->useGravity)
      if (btRigidBody* b = btRigidBody::upcast(c->record_->object.get())) b->setGravity(btVector3(0, 0, 0));
}

// Both directions are written together, which keeps the masks symmetric; LayersCollide relies on
// that and reads only one side.
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    spdlog::warn("layer collision {} / {} out of range", a, b);
    return;
  }
  const uint32_t before = layerMasks_[static_cast<size_t>(a)];
  const uint32_t beforeB = layerMasks_[static_cast<size_t>(b)];
  // Changes bit y in x's mask: with x = 3, y = 5 and collide false, bit 5 of mask 3 is cleared.
  auto set = [&](int x, int y) {
    uint32_t& m = layerMasks_[static_cast<size_t>(x)];
    m = collide ? (m | (1u << y)) : (m & ~(1u << y));
  };
  set(a, b);
  set(b, a);
  // Bullet stores group and mask when an object is inserted, so a changed mask takes effect only
  // by reinserting. The comparison spares that cost when the setting was already in place.
  if (before != layerMasks_[static_cast<size_t>(a)] || beforeB != layerMasks_[static_cast<size_t>(b)])
    ReinsertAll();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMasks_[static_cast<size_t>(a)] >> b) & 1u;
}

// The body has to be claimed before MakeObject, which picks a rigid body or a plain collision
// object by c->body_. A Rigidbody that already has a collider is left alone, so further colliders
// on its object join as static ones.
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
  // Erasing in place, rather than swapping with the last element, keeps the joining order that the
  // sync and reinsert loops follow.
  if (it != colliders_.end()) colliders_.erase(it);
  if (c->body_) {
    c->body_->velocity_ = Vec3(0.0f);
    c->body_->angularVelocity_ = Vec3(0.0f);
    c->body_->collider_ = nullptr;
    c->body_ = nullptr;
  }
  c->world_ = nullptr;
  // Id 0 matches no queued event, so DispatchEvents skips this collider from now on. The record
  // keeps its shape and Bullet object for a later Add.
  c->id_ = 0;
  c->record_->rebuild = false;
}

// Only links the two and flags a rebuild. The Bullet object keeps its old type until SyncCollider
// has taken it out of the world, since the type cannot change in place.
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

// Brings the Bullet object fully up to date with the components but does not insert it. Call it
// only while the object is out of the world, because it may replace the object.
void PhysicsWorld::MakeObject(Collider* c) {
  MakeShapeAndObject(c);
  btRigidBody* body = btRigidBody::upcast(c->record_->object.get());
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
  // The local centre is scaled, then rotated, then offset: with position y = 1, local centre y =
  // 0.5, scale 2 and no rotation, the centre lies at y = 2.
  const Vec3 centre = go.position() + rot * (Collider::Record::LocalCenter(*c) * c->record_->syncedScale);
  const btTransform t(ToBt(rot), ToBt(centre));
  c->record_->syncedVersion = go.transformVersion();

  if (body) {
    SetUpBody(c, flags, rot, centre);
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

// Reuses what still fits: the shape is made again only when its parameters changed, the object
// only when the need for a rigid body changed.
void PhysicsWorld::MakeShapeAndObject(Collider* c) {
  if (!c->record_->shape || Collider::Record::ShapeParamsChanged(*c)) {
    c->record_->shape = Collider::Record::MakeShape(*c);
    Collider::Record::RememberShapeParams(*c);
    if (c->record_->object) c->record_->object->setCollisionShape(c->record_->shape.get());
  }
  const bool wantBody = c->body_ != nullptr;
  const btRigidBody* body = c->record_->object ? btRigidBody::upcast(c->record_->object.get()) : nullptr;
  if (!c->record_->object || wantBody != (body != nullptr)) {
    if (wantBody) {
      // Mass 1 is provisional, as SetUpBody sets the real one. Without a motion state, poses pass
      // only through the transforms set and read here.
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, c->record_->shape.get());
      c->record_->object = std::make_unique<btRigidBody>(info);
    } else {
      c->record_->object = std::make_unique<btCollisionObject>();
      c->record_->object->setCollisionShape(c->record_->shape.get());
    }
    c->record_->object->setUserPointer(c);
  }
}

void PhysicsWorld::SetUpBody(Collider* c, int flags, const Quat& rot, const Vec3& centre) {
  btRigidBody* body = btRigidBody::upcast(c->record_->object.get());
  const btTransform t(ToBt(rot), ToBt(centre));
  Rigidbody* rb = c->body_;
  const bool kinematic = rb->kinematic_;
  c->record_->syncedKinematic = kinematic;
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Bullet marks a body of zero mass as static, so the mass is set before setCollisionFlags
    // below, which replaces that mark with the kinematic flag.
    body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    // The floor keeps a zero or negative mass from turning a dynamic body into a static one.
    const float m = std::max(rb->mass, 1e-4f);
    c->record_->shape->calculateLocalInertia(m, inertia);
    body->setMassProps(m, inertia);
  }
  body->setCollisionFlags(flags);
  body->updateInertiaTensor();
  body->setCenterOfMassTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between this transform and the world
  // transform; a stale value would show up as a burst of speed in the next step.
  body->setInterpolationWorldTransform(t);
  // Velocity set while the body was being re-made carries over (zero after an
  // enable or a type switch).
  body->setLinearVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb->velocity_));
  body->setAngularVelocity(kinematic || rb->freezeRotation ? btVector3(0, 0, 0) : ToBt(rb->angularVelocity_));
  body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  body->clearForces();
  // Bullet's per-second damping from a per-second drag.
  const float dt = 0.02f;
  // Bullet scales velocity by (1 - damping)^step. Drag 0.5 gives keep = 1 - 0.5 * 0.02 = 0.99 and
  // damping = 1 - 0.99^50, about 0.395, so a 0.02 s step multiplies velocity by 0.99 again. Drag
  // of 50 or more clamps keep to 0 and stops the body.
  auto damping = [&](float drag) {
    const float keep = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
  };
  body->setDamping(damping(rb->drag), damping(rb->angularDrag));
  // A zero factor discards the turning part of contact impulses, while velocity along the axes is
  // unaffected.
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
}

// Uses the layer remembered by MakeObject, so that has to run first. Layer 3 becomes group bit 8.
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
  // An object has a broadphase handle only while it is in a world, so removing it twice, or before
  // its first insert, does nothing.
  if (!c->record_->object || !c->record_->object->getBroadphaseHandle()) return;
  impl_->world.removeCollisionObject(c->record_->object.get());
}

// Everything leaves before anything returns, so no pair is formed from one new and one old mask,
// and the objects go back in joining order.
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

// Cheap when nothing changed: flags are compared first, and the pose is touched only if the
// transform version moved or `force` is set.
void PhysicsWorld::SyncCollider(Collider* c, bool force) {
  GameObject& go = c->gameObject();
  if (c->record_->rebuild || Collider::Record::ShapeParamsChanged(*c) ||
      go.layer() != c->record_->syncedLayer) {
    // MakeObject refreshes all synced values, so nothing below is needed afterwards. The id stays
    // the same, so a pair still touching after the rebuild is not reported as new.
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
        // Bullet assigns world gravity only on insertion or when the world's gravity changes, so a
        // body that opts back in needs it set here.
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
    // Inertia depends on the scaled shape, so a dynamic body needs it computed again; a kinematic
    // one keeps zero mass.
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
    // Bullet does not refresh the boxes of sleeping objects by itself here, so without this a
    // moved static collider would still be tested at its old place.
    impl_->world.updateSingleAabb(c->record_->object.get());
  }
  if (c->kind_ == Collider::Kind::Mesh || c->kind_ == Collider::Kind::Prism) UpdateBounds(c);
  c->record_->syncedVersion = go.transformVersion();
}

// Both layers count: a collider moved from layer 3 to 5 is also synced for a query on layer 3, or
// it would still be found there.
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

// Reverses the placing done in MakeObject: the object's position is the body's centre minus the
// rotated, scaled local centre. Kinematic bodies are skipped because their objects drive them.
void PhysicsWorld::SyncFromBullet() {
  for (Collider* c : colliders_) {
    Rigidbody* rb = c->body_;
    if (!rb || rb->kinematic_) continue;
    const btTransform& t = c->record_->object->getWorldTransform();
    GameObject& go = c->gameObject();
    const Vec3 centre = FromBt(t.getOrigin());
    // With rotation frozen the object's own rotation is kept, so a heading set by code is never
    // overwritten.
    if (rb->freezeRotation) {
      const Quat rot = go.rotation();
      go.SetPosition(centre - rot * (Collider::Record::LocalCenter(*c) * c->record_->syncedScale));
    } else {
      const Quat rot = FromBt(t.getRotation());
      go.SetPosition(centre - rot * (Collider::Record::LocalCenter(*c) * c->record_->syncedScale));
      go.SetRotation(rot);
    }
    if (c->kind_ == Collider::Kind::Mesh || c->kind_ == Collider::Kind::Prism) UpdateBounds(c);
    // Taken after the writes above, so the next SyncCollider does not mistake them for a move made
    // by code and set the pose again.
    c->record_->syncedVersion = go.transformVersion();
  }
}

// Compares this step's pairs with touching_, which still holds the previous step's and is replaced
// only at the end.
void PhysicsWorld::CollectContacts() {
  scratchPairs_.clear();
  btCollisionDispatcher& dispatcher = impl_->dispatcher;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    // A manifold can exist for objects whose boxes overlap without touching; it has no points
    // then.
    if (points == 0) continue;
    Collider* c0 = ColliderOf(m->getBody0());
    Collider* c1 = ColliderOf(m->getBody1());
    if (!c0 || !c1 || c0->id_ == 0 || c1->id_ == 0) continue;
    const uint64_t key = PairKey(c0->id_, c1->id_);
    // Lasting pairs are recorded too; otherwise they would count as new in the following step.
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
    // Normals that cancel out leave a zero vector, which is not normalised, as that would divide
    // by zero.
    if (normal.length2() > 0) normal.normalize();
    // The normal has to point toward a. Without a swap a is body0 and it already does; with one a
    // is body1, so it is negated.
    ct.normal = FromBt(swap ? -normal : normal);
    auto vel = [](const btCollisionObject* o) {
      const btRigidBody* rb = btRigidBody::upcast(o);
      return rb ? FromBt(rb->getLinearVelocity()) : Vec3(0.0f);
    };
    ct.relativeVelocity = vel(a->record_->object.get()) - vel(b->record_->object.get());
    events_.push_back(ev);
  }
  // touching_ has to be sorted for the binary search in the next step. Swapping the two vectors
  // reuses their memory.
  std::sort(scratchPairs_.begin(), scratchPairs_.end());
  scratchPairs_.erase(std::unique(scratchPairs_.begin(), scratchPairs_.end()), scratchPairs_.end());
  touching_.swap(scratchPairs_);
  // Bullet's manifold order is not a stable one, so events are ordered by id: pair (1, 9) comes
  // before (2, 3).
  std::sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
}

// Events not yet dispatched are dropped here. With no colliders the touching pairs are forgotten
// too.
void PhysicsWorld::Step(float dt) {
  events_.clear();
  if (colliders_.empty()) {
    touching_.clear();
    return;
  }
  SyncToBullet();
  // Zero substeps makes Bullet advance once by exactly dt, with no leftover time carried over or
  // interpolated.
  impl_->world.stepSimulation(dt, 0, dt);
  SyncFromBullet();
  CollectContacts();
}

void PhysicsWorld::DispatchEvents() {
  // A callback that calls this again returns at once, so no event is delivered twice.
  if (dispatchingNow_ || events_.empty()) return;
  dispatchingNow_ = true;
  auto deliver = [](Collider* self, uint32_t selfId, const Contact& contact, const Collider& other,
                    bool trigger) {
    GameObject& go = self->gameObject();
    for (int i = 0; i < go.componentCount(); ++i) {
      // Checked before each component, since the previous callback may have taken this collider
      // out of the world or had it join again under a new id.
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
    // Checked apart from a's side, so b still hears of the contact if a left during its own
    // callbacks.
    if (ev.b->id_ == ev.idB) {
      Contact flipped = ev.contact;
      flipped.self = ev.b;
      flipped.other = ev.a;
      // Direction and relative velocity reverse for the other side: a ball resting on a floor sees
      // (0, 1, 0), the floor (0, -1, 0). The points are shared.
      flipped.normal = -ev.contact.normal;
      flipped.relativeVelocity = -ev.contact.relativeVelocity;
      deliver(ev.b, ev.idB, flipped, *ev.a, ev.trigger);
    }
  }
  events_.clear();
  dispatchingNow_ = false;
}
