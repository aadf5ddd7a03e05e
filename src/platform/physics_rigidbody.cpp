/*
 * Keeps a body's linear and angular speed in two places: the Bullet body, which answers while one
 * exists and the component is not kinematic, and the cached members, which answer otherwise.
 * Changes of mass or kinematic state do not alter a Bullet body here; they set the collider
 * record's rebuild flag, and only while the collider is in a world.
 */
#include "platform/physics_bullet.h"

// ------------------------------------------------------------------ Rigidbody

Rigidbody::~Rigidbody() {
  if (collider_) {
    Collider* c = collider_;
    // Both links are cut before the flag goes up, so a rebuild finds a collider without a body.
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
  // With freezeRotation set, only the cached value changes and the Bullet body is left alone.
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
    // Bullet divides a force by the mass, so multiplying first cancels it: 3 on a mass of 2 is
    // applied as 6 and accelerates by 3.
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
  // The getter prefers the Bullet body's speed, so this saves the live value in the cache before
  // that body is replaced.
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
