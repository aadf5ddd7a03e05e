/*
 * Holds a scene's tree of objects and drives the lifecycle of the components on them. A parent
 * owns its children and a scene its roots, while parent_, scene_ and owner_ are plain back
 * pointers that must be updated with every move. live() decides whether an object takes part; when
 * it changes, ActivateTree or DeactivateTree walks the subtree and runs the component callbacks.
 * Those callbacks may alter the tree being walked, so a SetParent on a child of a walked list
 * waits until that walk ends, and Destroy leaves removal to the engine.
 */
#include "platform/scene.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"

#include <algorithm>

// ------------------------------------------------------------------ Component

Scene& Component::scene() const { return *owner_->scene_; }
// Like scene(), this follows owner_ and scene_ unchecked, so it needs an attached component;
// attached() tells.
Engine& Component::engine() const { return owner_->scene_->engine(); }
bool Component::attached() const { return owner_ && owner_->scene_; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an object that is not live only the flag changes; Activate reads it when the object goes
  // live.
  if (!owner_ || !owner_->live()) return;
  if (enabled) {
    Activate();
  } else {
    Deactivate();
  }
}

void Component::Activate() {
  if (destroyed_) return;
  if (!created_) {
    // Set before the callback, so an activation started from inside OnCreate cannot run it a
    // second time. A disabled component still gets its OnCreate.
    created_ = true;
    OnCreate();
    // OnCreate may have deactivated the object or disabled this component.
    if (!owner_->live()) return;
  }
  if (!enabled_ || live_) return;
  // Set before OnEnable, so a component that disables itself in there still gets the matching
  // OnDisable.
  live_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(this)) owner_->scene_->engine().OnBehaviourLive(b);
  OnEnable();
}

void Component::Deactivate() {
  if (!live_) return;
  // Cleared first, so a nested call from OnDisable returns at once.
  live_ = false;
  if (auto* b = dynamic_cast<Behaviour*>(this)) owner_->scene_->engine().OnBehaviourDead(b);
  OnDisable();
}

// ------------------------------------------------------------------ Behaviour

Behaviour::~Behaviour() = default;

void Behaviour::StartRoutine(RoutineFrame&& routine) {
  // After release() the frame belongs to this function, which must either destroy it or hand it to
  // the engine.
  RoutineFrame::Handle h = routine.release();
  if (!h) return;
  if (!gameObject().live() || gameObject().destroyed()) {
    spdlog::warn("routine not started: '{}' is not active", gameObject().name());
    h.destroy();
    return;
  }
  Engine& e = engine();
  h.promise().engine = &e;
  h.promise().owner = this;
  e.AdoptRoutine(h);
}

void Behaviour::StopAllRoutines() {
  if (attached()) engine().StopRoutinesOf(this);
}

int Behaviour::routineCount() const {
  if (!attached()) return 0;
  return engine().RoutineCountOf(this);
}

// ------------------------------------------------------------------ GameObject

namespace {
// Each thread counts from 1, so ids are unique only among objects made on the same thread.
thread_local int nextInstanceId = 1;
} // namespace

GameObject::GameObject(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId++), life_(std::make_shared<const int>(0)) {}

GameObject::~GameObject() {
  // Children first, then components, each in reverse order of creation.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    spdlog::warn("layer {} out of range on '{}'", layer, name_);
    return;
  }
  layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

bool GameObject::live() const {
  // Before the scene's Awake and after its unloading nothing is live, whatever the active flags
  // say.
  return scene_ && scene_->awake_ && !scene_->unloading_ && !destroyed_ && activeInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  if (active && destroyed_) return;
  // Under an inactive parent live() is false before and after, so only the flag changes and no
  // callback runs until the parent is activated.
  const bool wasLive = live();
  activeSelf_ = active;
  const bool isLive = live();
  if (!wasLive && isLive) ActivateTree();
  if (wasLive && !isLive) DeactivateTree();
}

// Marks an object (walking its children) or a scene (walking its roots) busy for one
// walk: a child moved meanwhile waits in a list, and the last walk out moves it.
template <typename Owner> class BusyWalk {
public:
  explicit BusyWalk(Owner& owner) : owner_(owner) { owner_.BeginWalk(); }
  // Done in the destructor so that the early returns of a walk also end it.
  ~BusyWalk() { owner_.FinishWalk(); }
  BusyWalk(const BusyWalk&) = delete;
  BusyWalk& operator=(const BusyWalk&) = delete;

private:
  Owner& owner_;
};

// A count rather than a flag, because a callback can start another walk of the same object.
void GameObject::BeginWalk() { ++walkingChildren_; }

void GameObject::FinishWalk() {
  if (--walkingChildren_ > 0 || pendingMoves_.empty()) return;
  // The moves asked for during the walk, in order; each may start walks of its own.
  std::vector<PendingMove> moves = std::move(pendingMoves_);
  // The list is emptied before any move runs, since SetParent can start and finish further walks
  // here.
  pendingMoves_.clear();
  for (const PendingMove& m : moves)
    if (m.child->parent_ == this && !m.child->destroyed_)
      m.child->SetParent(m.newParent, m.worldPositionStays);
}

void GameObject::ActivateTree() {
  // Parents first. Each step re-checks: a callback may deactivate what is being walked.
  for (size_t i = 0; i < components_.size(); ++i) {
    // The loop goes by index because a callback may add components and reallocate the vector. One
    // added that way has already been activated by AttachComponent, and its second Activate does
    // nothing.
    if (!live()) return;
    components_[i]->Activate();
  }
  BusyWalk walk(*this);
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!live()) return;
    GameObject* child = children_[i].get();
    if (child->activeSelf_) child->ActivateTree();
  }
}

void GameObject::DeactivateTree() {
  {
    // The inner scope ends this walk, and with it runs the waiting moves, before this object's own
    // components are disabled.
    BusyWalk walk(*this);
    for (size_t i = children_.size(); i-- > 0;) children_[i]->DeactivateTree();
  }
  // Routines stop before any OnDisable of this object runs.
  if (scene_) {
    // Routines end with the object's activity; their owners are this object's behaviours.
    for (auto& c : components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) scene_->engine().StopRoutinesOf(b);
  }
  for (size_t i = components_.size(); i-- > 0;) {
    // A callback may have shortened the list since the index was taken.
    if (i >= components_.size()) continue;
    components_[i]->Deactivate();
  }
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    spdlog::error("'{}' has no child {} (it has {})", name_, index, childCount());
    return nullptr;
  }
  return children_[static_cast<size_t>(index)].get();
}

int GameObject::siblingIndex() const {
  // 0 is also the answer for an object with neither parent nor scene.
  if (!parent_) {
    if (!scene_) return 0;
    for (int i = 0; i < scene_->rootCount(); ++i)
      if (scene_->root(i) == this) return i;
    return 0;
  }
  for (int i = 0; i < parent_->childCount(); ++i)
    if (parent_->children_[static_cast<size_t>(i)].get() == this) return i;
  return 0;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  // Every object keeps its own scene pointer, so a move has to reach the whole subtree.
  scene_ = scene;
  for (auto& child : children_) child->SetSceneRecursive(scene);
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  if (!child) return nullptr;
  GameObject* raw = child.get();
  // parent_ and scene_ come first because live() reads both, and the child is stored before its
  // callbacks run so that they find it in the tree.
  raw->parent_ = this;
  raw->SetSceneRecursive(scene_);
  raw->MarkTransformDirty();
  children_.push_back(std::move(child));
  if (raw->live()) raw->ActivateTree();
  return raw;
}

GameObject* GameObject::CreateChild(std::string name) {
  return AddChild(std::make_unique<GameObject>(std::move(name)));
}

// Hands ownership to the caller, so dropping the result deletes the object. It runs no callbacks
// and leaves scene_ and the cached matrix as they were; a null result means no list held the
// object.
std::unique_ptr<GameObject> GameObject::Detach() {
  std::unique_ptr<GameObject> self;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
    if (it != siblings.end()) {
      self = std::move(*it);
      siblings.erase(it);
    }
  } else if (scene_) {
    scene_->RemoveRoot(this, self);
  }
  parent_ = nullptr;
  return self;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  // Walks up from the new parent; a cycle would leave the subtree owning itself, cut off from the
  // scene.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) {
      spdlog::error("cannot parent '{}' under its own descendant", name_);
      return;
    }
  std::vector<PendingMove>* busy = nullptr;
  if (parent_ && parent_->walkingChildren_ > 0) busy = &parent_->pendingMoves_;
  if (!parent_ && scene_ && scene_->walkingRoots_ > 0) busy = &scene_->pendingRootMoves_;
  if (busy) {
    // The parent (or the scene) is walking its children: this one keeps its place
    // until the walk ends.
    auto& moves = *busy;
    // One entry per child: a later request replaces the earlier one but keeps its place in the
    // order.
    auto it = std::find_if(moves.begin(), moves.end(), [&](const PendingMove& m) { return m.child == this; });
    if (it != moves.end())
      *it = {this, newParent, worldPositionStays};
    else
      moves.push_back({this, newParent, worldPositionStays});
    return;
  }
  // The world pose has to be read now, because Detach clears parent_.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  const bool wasLive = live();
  // Without a new parent the object becomes a root of the scene it is already in.
  Scene* targetScene = newParent ? newParent->scene_ : scene_;
  std::unique_ptr<GameObject> self = Detach();
  if (!self) return;
  if (newParent) {
    parent_ = newParent;
    SetSceneRecursive(targetScene);
    newParent->children_.push_back(std::move(self));
  } else if (targetScene) {
    SetSceneRecursive(targetScene);
    targetScene->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    const Quat parentRot = parent_ ? parent_->rotation() : maths::Identity();
    // Finds the local pose that gives the old world pose under the new parent. A world scale of 2
    // under a parent of scale 4 becomes a local scale of 0.5.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = glm::inverse(parentRot) * worldRot;
    localScale_ = worldScale / parentScale;
  }
  // Needed even when the local values stay, since the matrix now builds on another parent.
  MarkTransformDirty();
  // A move between two live places leaves live() true, so no component is disabled or enabled
  // again.
  const bool isLive = live();
  if (!wasLive && isLive) ActivateTree();
  if (wasLive && !isLive) DeactivateTree();
}

GameObject* GameObject::FindInChildren(std::string_view name, bool includeInactive) {
  // An inactive object hides its whole subtree from this search. The order is depth first, and the
  // first match wins.
  if (!includeInactive && !activeSelf_) return nullptr;
  if (name_ == name) return this;
  for (auto& child : children_)
    if (auto* found = child->FindInChildren(name, includeInactive)) return found;
  return nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  // Stored before activation, so the component's callbacks already find it on the object.
  components_.push_back(std::move(c));
  if (live()) raw->Activate();
}

void GameObject::MarkDestroyedTree() {
  destroyed_ = true;
  // live() checks only an object's own destroyed_, so each descendant needs the mark as well.
  for (auto& child : children_) child->MarkDestroyedTree();
}

// --- transform

void GameObject::MarkTransformDirty() {
  worldDirty_ = true;
  ++transformVersion_;
  // Cached matrices below depend on this one. The walk covers the whole subtree, so its cost grows
  // with the number of descendants.
  for (auto& child : children_) child->MarkTransformDirty();
}

void GameObject::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkTransformDirty();
}

void GameObject::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkTransformDirty();
}

void GameObject::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkTransformDirty();
}

// Sets both values for the price of one dirty walk instead of two.
void GameObject::SetLocalPose(const Vec3& p, const Quat& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkTransformDirty();
}

const Mat4& GameObject::localToWorld() const {
  if (worldDirty_) {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    // The parent refreshes its own matrix first if needed, so a read after many changes rebuilds
    // each matrix once.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

Vec3 GameObject::position() const { return Vec3(localToWorld()[3]); }

Quat GameObject::rotation() const {
  Quat q = localRotation_;
  // Multiplies the rotations up the chain instead of taking them from the matrix, where scale is
  // mixed in.
  for (const GameObject* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale_;
  // Multiplies axis by axis and ignores rotation, so under an unevenly scaled parent a turned
  // child gets only an approximation.
  for (const GameObject* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void GameObject::SetPosition(const Vec3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void GameObject::SetRotation(const Quat& world) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 GameObject::TransformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }

Vec3 GameObject::InverseTransformPoint(const Vec3& world) const {
  // Needs a non-zero scale on every axis up the chain, or the matrix has no inverse.
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

void GameObject::RotateLocal(const Vec3& axis, float degrees) {
  // Multiplying on the right turns about the object's own axes. The axis may have any length but
  // zero.
  SetLocalRotation(localRotation_ * glm::angleAxis(degrees * maths::kDeg2Rad, glm::normalize(axis)));
}

// ------------------------------------------------------------------ Scene

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(engine), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
  // Objects go before the world their colliders live in.
  roots_.clear();
  physics_.reset();
}

GameObject* Scene::CreateRoot(std::string name) {
  return AddRoot(std::make_unique<GameObject>(std::move(name)));
}

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> object) {
  if (!object) return nullptr;
  GameObject* raw = object.get();
  raw->parent_ = nullptr;
  raw->SetSceneRecursive(this);
  raw->MarkTransformDirty();
  roots_.push_back(std::move(object));
  if (raw->live()) raw->ActivateTree();
  return raw;
}

void Scene::RemoveRoot(GameObject* object, std::unique_ptr<GameObject>& out) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == object; });
  // When the object is not a root, out stays as the caller passed it.
  if (it == roots_.end()) return;
  out = std::move(*it);
  roots_.erase(it);
}

void Scene::BeginWalk() { ++walkingRoots_; }

// Does for roots what GameObject::FinishWalk does for children; a move is dropped if its object
// has since gained a parent, changed scene or been destroyed.
void Scene::FinishWalk() {
  if (--walkingRoots_ > 0 || pendingRootMoves_.empty()) return;
  std::vector<GameObject::PendingMove> moves = std::move(pendingRootMoves_);
  pendingRootMoves_.clear();
  for (const auto& m : moves)
    if (!m.child->parent_ && m.child->scene_ == this && !m.child->destroyed_)
      m.child->SetParent(m.newParent, m.worldPositionStays);
}

GameObject* Scene::Find(std::string_view name) const {
  for (const auto& r : roots_)
    if (auto* found = r->FindInChildren(name, /*includeInactive=*/false)) return found;
  return nullptr;
}

PhysicsWorld& Scene::physics() {
  // Made on first use, so a scene that never asks for physics has no world.
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>(*this);
  return *physics_;
}

void Scene::Awake() {
  // Must precede the walk, as live() is false for every object until it is set.
  awake_ = true;
  BusyWalk walk(*this);
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i]->live()) roots_[i]->ActivateTree();
}

void Scene::Deactivate() {
  if (unloading_) return;
  {
    BusyWalk walk(*this);
    for (size_t i = roots_.size(); i-- > 0;)
      if (roots_[i]->live()) roots_[i]->DeactivateTree();
  }
  // Set only after the walk, which would otherwise skip every root as not live. From here on no
  // object of this scene can become live again.
  unloading_ = true;
  for (auto& r : roots_) r->MarkDestroyedTree();
}

// ------------------------------------------------------------------ Destroy

void Destroy(GameObject* object) {
  if (!object || object->destroyed()) return;
  Scene* scene = object->scene();
  // Callbacks run at once, while the object is still in the tree; only the removal is deferred.
  if (object->live()) object->DeactivateTree();
  if (!scene) return; // a detached object is owned by whoever holds it
  scene->engine().DeferDestroy(object);
}
