#pragma once
// Scene objects, components and behaviours: the contract every game class is
// written against.
//
// Lifecycle (tested in tests/platform/lifecycle_test.cpp):
//  - OnCreate: once, the first time the object is active in the hierarchy (at scene
//    load, when attached to a live active parent, or at its first activation if it
//    was loaded inactive). Objects are visited parents first, depth first, and each
//    component gets OnCreate immediately followed by OnEnable (when enabled).
//  - OnEnable / OnDisable: every change of "active and enabled" (the object's
//    active-in-hierarchy and the component's own enabled flag). Deactivating walks
//    the subtree children first, in reverse child order.
//  - OnStart: once, in the start phase of the first frame in which the behaviour is
//    active and enabled, before its first physics step or update.
//  - OnUpdate / OnLateUpdate / OnPhysicsStep: every frame / physics step while
//    active, enabled and started. The frame order is written in engine.h.
//  - OnDestroy: when the object is destroyed (after OnDisable).
//  - Walks keep their places: while an object's children are being activated or
//    deactivated (the object is busy; a scene is, while its roots are woken or
//    unloaded), moving one of those children away (SetParent, to anywhere) waits
//    until that walk is over, so every sibling is still visited
//    exactly once; the move then happens with its usual callbacks. The last move asked
//    for a child wins. Adding children to a busy object appends them, and the walk
//    reaches them too; destroying one is deferred to the end of the frame anyway. So a
//    callback may reparent, add or destroy freely; it only sees a child it moved away
//    from a busy parent still in place until the walk returns.
// Routines of a behaviour end when its object leaves the hierarchy's active state,
// when it is destroyed, or on StopAllRoutines(); disabling only the behaviour does
// not end them.
//
// Objects are owned by their parent (roots by their scene) and live until they
// are destroyed or their scene is unloaded. Destroy() is deferred to the end of the
// frame, so pointers held during a frame stay valid until then. References that may
// outlive their target are Handle<T>s.
#include "platform/maths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Engine;
class Scene;
class GameObject;
template <typename Owner> class BusyWalk; // scene.cpp

// The layer of objects that only show (stages, pictures, celebrations): nothing in
// play reads them, so a run's state hash leaves their subtrees out.
inline constexpr int kViewLayer = 31;
class Behaviour;
struct Contact;
class Collider;
class RoutineFrame;

// Base of everything attached to an object: behaviours, colliders, renderers, UI.
class Component {
public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Scene& scene() const;
  Engine& engine() const;
  bool attached() const; // on an object that is in a scene

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Object active in hierarchy and this component enabled.
  bool isActiveAndEnabled() const { return live_; }

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

protected:
  // Engine-facing hooks; behaviours override the game-facing ones.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

private:
  friend class GameObject;
  friend class Engine;
  friend class SceneManager;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool destroyed_ = false;

  void Activate();   // create when needed, then enable when enabled
  void Deactivate(); // disable when live
  void NotifyDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    OnDestroy();
  }
};

// Game logic attached to an object. The engine calls the hooks below.
class Behaviour : public Component {
public:
  ~Behaviour() override;

  // Starts a routine: runs it at once up to its first wait. Ignored with a
  // warning when the object is not active in the hierarchy.
  void StartRoutine(RoutineFrame&& routine);
  void StopAllRoutines();
  int routineCount() const;

  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnPhysicsStep() {}
  virtual void OnCollision(const Contact&) {}
  virtual void OnTriggerEnter(const Collider&) {}
  virtual void OnAppPause(bool /*paused*/) {}

  bool started() const { return started_; }

private:
  friend class Engine;
  friend class Component;
  bool started_ = false;
  int slot_ = -1;        // index in the engine's live list, -1 when not listed
  bool pending_ = false; // waiting for OnStart
};

// A weak reference to an object or a component: reads as null once its target's
// object is destroyed, whatever became of the memory.
template <class T> class Handle {
public:
  Handle() = default;
  Handle(T* target); // NOLINT(google-explicit-constructor): handles are made from pointers
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

private:
  T* ptr_ = nullptr;
  std::weak_ptr<const int> life_;
};

class GameObject {
public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // --- identity
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  // A number unique among the objects made on this thread (diagnostics and labels).
  int instanceId() const { return instanceId_; }

  // --- activity
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }
  // In a loaded, awake scene, not destroyed, and active in the hierarchy.
  bool live() const;

  // --- hierarchy
  GameObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const; // null (and a log line) when out of range
  int siblingIndex() const;
  // Takes ownership of a detached object and appends it. Returns it.
  GameObject* AddChild(std::unique_ptr<GameObject> child);
  GameObject* CreateChild(std::string name);
  // Moves this object under `newParent` (null: to the root of its scene). The world
  // pose is kept when `worldPositionStays`, else the local pose is.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  Scene* scene() const { return scene_; }
  // First object named `name` in this subtree, self first, depth first.
  GameObject* FindInChildren(std::string_view name, bool includeInactive = true);

  // --- transform (local, relative to the parent)
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(maths::Euler(degrees)); }
  void SetLocalScale(const Vec3& s);
  void SetLocalPose(const Vec3& p, const Quat& q);

  // --- transform (world)
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const; // product of the scales up the chain
  const Mat4& localToWorld() const;
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  Vec3 forward() const { return rotation() * maths::kForward; }
  Vec3 right() const { return rotation() * maths::kRight; }
  Vec3 up() const { return rotation() * maths::kUp; }
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  // Rotates about an axis given in this object's own frame.
  void RotateLocal(const Vec3& axis, float degrees);
  // Grows whenever this object's world transform changes (own or an ancestor's
  // pose). Physics compares it with what it last synchronised.
  uint32_t transformVersion() const { return transformVersion_; }

  // --- components
  template <class T, class... Args> T* AddComponent(Args&&... args);
  template <class T> T* GetComponent() const;
  // Self first, then the subtree depth first; inactive objects only when asked.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  // Self first, then each ancestor.
  template <class T> T* GetComponentInParent() const;
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  int componentCount() const { return static_cast<int>(components_.size()); }
  Component* componentAt(int i) const { return components_[static_cast<size_t>(i)].get(); }

  // Shared token that dies with the object; handles watch it.
  const std::shared_ptr<const int>& life() const { return life_; }

private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend class BusyWalk<GameObject>;
  friend void Destroy(GameObject* object);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int instanceId_ = 0;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<const int> life_;
  // Walks over children_ in progress, and the moves of children asked for meanwhile.
  struct PendingMove {
    GameObject* child;
    GameObject* newParent;
    bool worldPositionStays;
  };
  int walkingChildren_ = 0;
  std::vector<PendingMove> pendingMoves_;

  Vec3 localPosition_{0.0f};
  Quat localRotation_ = maths::Identity();
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  uint32_t transformVersion_ = 1;

  void MarkTransformDirty();
  void SetSceneRecursive(Scene* scene);
  void ActivateTree();   // components become live, parents first
  void DeactivateTree(); // components stop, children first
  void BeginWalk();      // over children_ (BusyWalk)
  void FinishWalk();     // the last walk out moves the children asked to move meanwhile
  void MarkDestroyedTree();
  std::unique_ptr<GameObject> Detach();
  void AttachComponent(std::unique_ptr<Component> c);
};

// A loaded scene: its root objects and what lives per scene (the physics world).
class PhysicsWorld;

class Scene {
public:
  Scene(Engine& engine, int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  bool awake() const { return awake_; }
  bool unloading() const { return unloading_; }

  GameObject* CreateRoot(std::string name);
  GameObject* AddRoot(std::unique_ptr<GameObject> object);
  int rootCount() const { return static_cast<int>(roots_.size()); }
  GameObject* root(int i) const { return roots_[static_cast<size_t>(i)].get(); }
  // First active object named `name`, roots in order, depth first.
  GameObject* Find(std::string_view name) const;

  // The scene's physics world, made when first asked for.
  PhysicsWorld& physics();
  PhysicsWorld* physicsIfAny() const { return physics_.get(); }

private:
  friend class Engine;
  friend class GameObject;
  friend class SceneManager;
  friend class BusyWalk<Scene>;
  Engine& engine_;
  int buildIndex_;
  std::string name_;
  bool awake_ = false;
  bool unloading_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::unique_ptr<PhysicsWorld> physics_;
  // Walks over roots_ in progress (wake-up, unload), and the roots moved meanwhile.
  int walkingRoots_ = 0;
  std::vector<GameObject::PendingMove> pendingRootMoves_;

  void Awake(); // after the builder: every active object gets OnCreate/OnEnable
  void Deactivate();
  void BeginWalk();  // over roots_ (BusyWalk)
  void FinishWalk(); // the last walk out moves the roots asked to move meanwhile
  void RemoveRoot(GameObject* object, std::unique_ptr<GameObject>& out);
};

// Marks an object for destruction at the end of the frame; it is deactivated now.
void Destroy(GameObject* object);

// ---------------------------------------------------------------- templates

template <class T> Handle<T>::Handle(T* target) : ptr_(target) {
  if (!target) return;
  if constexpr (std::is_base_of_v<GameObject, T>) {
    life_ = target->life();
  } else {
    life_ = target->gameObject().life();
  }
}

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

template <class T> T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (const auto& child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T> T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (const auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }
