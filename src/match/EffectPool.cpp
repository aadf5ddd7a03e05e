/*
 * Collects the children's effects once at creation, then plays them round robin through next_.
 */
#include "match/EffectPool.h"

#include "platform/render.h"

void EffectPool::OnCreate() {
  GameObject& holder = gameObject();
  effects_.reserve(static_cast<size_t>(holder.childCount()));
  for (int i = 0; i < holder.childCount(); ++i)
    if (auto* e = holder.GetChild(i)->GetComponent<ParticleEffect>()) effects_.push_back(e);
}

void EffectPool::Play(const Vec3& at, float size) {
  if (effects_.empty()) return;
  ParticleEffect* e = effects_[next_];
  // With three effects the index runs 0, 1, 2, 0; the empty check above keeps the modulo from
  // dividing by zero.
  next_ = (next_ + 1) % effects_.size();
  GameObject& o = e->gameObject();
  o.SetPosition(at);
  o.SetLocalScale(Vec3(size));
  if (!o.activeSelf()) o.SetActive(true); // its own start plays it
  e->Play();
}
