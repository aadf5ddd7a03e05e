/*
 * Folds the loaded scenes into one 64-bit FNV-1a value, walking scenes, roots and children depth
 * first, so load order and sibling order change the result as much as names and poses do.
 */
#include "app/Session.h"

#include "combatants/CombatTypes.h"

namespace {
void Mix(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ULL; // FNV-1a
  }
}
void HashTree(uint64_t& h, const GameObject& o) {
  // Returning before the loop below drops the whole subtree, including children on other layers.
  if (o.layer() == arena::kLayerPictureOnly) return; // the picture, not the play
  Mix(h, o.name().data(), o.name().size());
  const bool active = o.activeSelf();
  Mix(h, &active, sizeof active);
  Mix(h, &o.localPosition(), sizeof(Vec3));
  Mix(h, &o.localRotation(), sizeof(Quat));
  Mix(h, &o.localScale(), sizeof(Vec3));
  for (int i = 0; i < o.childCount(); ++i) HashTree(h, *o.GetChild(i));
}
} // namespace

// With no scene loaded, the bare starting value comes back.
uint64_t HashScenes(Engine& engine) {
  uint64_t h = 14695981039346656037ULL;
  for (int s = 0; s < engine.scenes().sceneCount(); ++s) {
    Scene* scene = engine.scenes().GetSceneAt(s);
    const int index = scene->buildIndex();
    Mix(h, &index, sizeof index);
    for (int r = 0; r < scene->rootCount(); ++r) HashTree(h, *scene->root(r));
  }
  return h;
}
