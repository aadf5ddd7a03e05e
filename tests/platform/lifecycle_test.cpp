// The engine contract: callback order, activation, routines and scene reloads.
#include "platform/engine.h"
#include "platform/timing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Appends "<name>.<callback>" for every callback it gets.
class Recorder : public Behaviour {
public:
  // The log is borrowed, not owned, and must live until the last destroy callback has been written
  // to it.
  Recorder(Calls* calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  void OnCreate() override { Log("create"); }
  void OnEnable() override { Log("enable"); }
  void OnDisable() override { Log("disable"); }
  void OnStart() override { Log("start"); }
  void OnPhysicsStep() override { Log("physics"); }
  void OnUpdate() override { Log("update"); }
  void OnLateUpdate() override { Log("late"); }
  void OnDestroy() override { Log("destroy"); }
  void OnAppPause(bool paused) override { Log(paused ? "pause" : "resume"); }

  // Leaves one mark before, between and after its two waits, so a test can tell from the log how
  // far the routine got. The first wait is in scaled seconds, the second lasts until the next
  // frame.
  RoutineFrame Ticks(float wait) {
    Log("routine-begin");
    co_await WaitSeconds(wait);
    Log("routine-resume");
    co_await NextFrame();
    Log("routine-end");
  }

private:
  void Log(const char* what) { calls_->push_back(name_ + "." + what); }
  Calls* calls_;
  std::string name_;
};

constexpr float kDt = 0.02f; // one physics step per frame

// GoogleTest builds a new fixture for each test, so the log, the engine and its registered scenes
// start empty each time.
struct LifecycleTest : ::testing::Test {
  // Declared before the engine and so destroyed after it: objects that die with the engine can
  // still log.
  Calls calls;
  Engine engine;

  // Registers the builder as scene 5 and runs it before returning, so pointers the builder fills
  // in are ready for the next line of the test. Builders capture by reference, so scene 5 is
  // loaded only here, while what they captured is still alive.
  Scene& Load(std::function<void(Scene&)> builder) {
    engine.scenes().Register(5, "test", std::move(builder));
    return *engine.scenes().LoadSceneNow(5);
  }
  // Hands over the log and leaves it empty, so each expectation sees only what was called since
  // the previous Take.
  Calls Take() { return std::exchange(calls, {}); }
};

TEST_F(LifecycleTest, FrameOrderMatchesTheContract) {
  GameObject* root = nullptr;
  Load([&](Scene& s) {
    root = s.CreateRoot("root");
    root->AddComponent<Recorder>(&calls, "parent");
    root->CreateChild("child")->AddComponent<Recorder>(&calls, "child");
  });
  // Creation and enable come at load, parents first, before any start.
  EXPECT_EQ(Take(), (Calls{"parent.create", "parent.enable", "child.create", "child.enable"}));

  engine.Frame(kDt);
  // Each phase goes through all the objects before the next one begins: both starts, then both
  // physics steps, and so on. Start comes only in this first frame.
  EXPECT_EQ(Take(), (Calls{"parent.start", "child.start", "parent.physics", "child.physics", "parent.update",
                           "child.update", "parent.late", "child.late"}));

  engine.Frame(kDt);
  EXPECT_EQ(Take(), (Calls{"parent.physics", "child.physics", "parent.update", "child.update", "parent.late",
                           "child.late"}));

  // Deactivating a parent disables the subtree, children first.
  root->SetActive(false);
  // Taken before any frame runs: the disable callbacks happen inside SetActive itself.
  EXPECT_EQ(Take(), (Calls{"child.disable", "parent.disable"}));
  engine.Frame(kDt);
  EXPECT_TRUE(Take().empty());

  // Coming back enables again (parents first) without a second create or start.
  root->SetActive(true);
  engine.Frame(kDt);
  EXPECT_EQ(Take(), (Calls{"parent.enable", "child.enable", "parent.physics", "child.physics",
                           "parent.update", "child.update", "parent.late", "child.late"}));

  engine.PauseApp(true);
  engine.PauseApp(false);
  // Pausing reaches the behaviours directly, with no frame in between, parents first.
  EXPECT_EQ(Take(), (Calls{"parent.pause", "child.pause", "parent.resume", "child.resume"}));
}

TEST_F(LifecycleTest, ObjectsLoadedInactiveAreCreatedAtFirstActivation) {
  GameObject* hidden = nullptr;
  Load([&](Scene& s) {
    hidden = s.CreateRoot("hidden");
    // Switched off before the component is added, so that the Recorder never sits on an active
    // object during the load.
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(&calls, "h");
  });
  engine.Frame(kDt);
  EXPECT_TRUE(Take().empty());
  hidden->SetActive(true);
  // Create and enable come within SetActive, while start waits for the next frame.
  EXPECT_EQ(Take(), (Calls{"h.create", "h.enable"}));
  engine.Frame(kDt);
  EXPECT_EQ(Take(), (Calls{"h.start", "h.physics", "h.update", "h.late"}));
}

TEST_F(LifecycleTest, StartRunsOnceEvenWhenTheObjectFlickers) {
  GameObject* o = nullptr;
  Load([&](Scene& s) {
    o = s.CreateRoot("o");
    o->AddComponent<Recorder>(&calls, "o");
  });
  // Off and on again before the first frame, while start is still due. The second enable must not
  // lead to a second start.
  o->SetActive(false);
  o->SetActive(true);
  engine.Frame(kDt);
  engine.Frame(kDt);
  Calls all = Take();
  EXPECT_EQ(std::count(all.begin(), all.end(), "o.start"), 1);
  // Nothing was taken since the load, so the log still begins with create.
  EXPECT_EQ(all[0], "o.create");
}

TEST_F(LifecycleTest, BehaviourEnabledFlagGatesCallbacks) {
  Recorder* r = nullptr;
  Load([&](Scene& s) { r = s.CreateRoot("o")->AddComponent<Recorder>(&calls, "r"); });
  engine.Frame(kDt);
  Take();
  r->SetEnabled(false);
  engine.Frame(kDt);
  // The frame ran between the flag and this check, so the single entry also shows that a disabled
  // behaviour gets no physics, update or late update.
  EXPECT_EQ(Take(), (Calls{"r.disable"}));
  r->SetEnabled(true);
  EXPECT_EQ(Take(), (Calls{"r.enable"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
  Load([&](Scene& s) { s.CreateRoot("o")->AddComponent<Recorder>(&calls, "r"); });
  // Counts the physics steps in a run of frames; the Take at its start drops whatever was logged
  // earlier, including the previous run.
  auto steps = [&](float dt, int frames) {
    Take();
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
    Calls all = Take();
    return std::count(all.begin(), all.end(), "r.physics");
  };
  // Sixty frames of 1/60 s are 1 s of game time, and 1 / 0.02 is 50 steps. A frame is shorter than
  // a step, so time left over must carry on to the next frame, and some frames take no step at
  // all.
  EXPECT_EQ(steps(1.0f / 60.0f, 60), 50);
  engine.time().SetTimeScale(0.5f);
  // Half speed makes the same frames 0.5 s of game time: 0.5 / 0.02 is 25 steps.
  EXPECT_EQ(steps(1.0f / 60.0f, 60), 25);
  engine.time().SetTimeScale(0.0f);
  EXPECT_EQ(steps(1.0f / 60.0f, 60), 0);
}

TEST_F(LifecycleTest, RoutinesRunAtOnceThenWaitScaledTime) {
  Recorder* r = nullptr;
  Load([&](Scene& s) { r = s.CreateRoot("o")->AddComponent<Recorder>(&calls, "r"); });
  engine.Frame(kDt);
  Take();
  engine.time().SetTimeScale(0.5f);
  r->StartRoutine(r->Ticks(0.1f));
  // No frame has run since StartRoutine: a routine runs up to its first wait inside that call.
  EXPECT_EQ(Take(), (Calls{"r.routine-begin"}));
  // 0.1 s of game time at half speed is 0.2 s of frames: ten frames of 0.02 s.
  int frames = 0;
  // The bound ends the test with a failure, not a hang, if the routine never resumes.
  while (frames < 100) {
    engine.Frame(kDt);
    ++frames;
    Calls c = Take();
    if (std::find(c.begin(), c.end(), "r.routine-resume") != c.end()) {
      // Resumed between update and late update.
      EXPECT_EQ(Calls(c.end() - 3, c.end()), (Calls{"r.update", "r.routine-resume", "r.late"}));
      break;
    }
  }
  EXPECT_EQ(frames, 10);
  // The routine now waits in NextFrame, so one more frame takes it to its end, and a finished
  // routine leaves the count.
  engine.Frame(kDt);
  Calls last = Take();
  EXPECT_NE(std::find(last.begin(), last.end(), "r.routine-end"), last.end());
  EXPECT_EQ(r->routineCount(), 0);
}

TEST_F(LifecycleTest, RoutinesEndWithDeactivationAndStopAll) {
  Recorder* r = nullptr;
  GameObject* o = nullptr;
  Load([&](Scene& s) {
    o = s.CreateRoot("o");
    r = o->AddComponent<Recorder>(&calls, "r");
  });
  engine.Frame(kDt);
  r->StartRoutine(r->Ticks(0.05f));
  r->StartRoutine(r->Ticks(0.05f));
  EXPECT_EQ(r->routineCount(), 2);
  o->SetActive(false);
  // Deactivating the object drops its routines at once, without waiting for a frame.
  EXPECT_EQ(r->routineCount(), 0);
  o->SetActive(true);
  r->StartRoutine(r->Ticks(0.05f));
  r->StopAllRoutines();
  EXPECT_EQ(r->routineCount(), 0);
  // Disabling the behaviour alone keeps its routines.
  r->StartRoutine(r->Ticks(0.05f));
  r->SetEnabled(false);
  EXPECT_EQ(r->routineCount(), 1);
  Take();
  // The 0.05 s wait is over by the third frame of 0.02 s, so ten frames leave ample room for any
  // routine that should not be alive to show itself.
  for (int i = 0; i < 10; ++i) engine.Frame(kDt);
  Calls c = Take();
  // Four routines were started by now. Two ended with the deactivation and one with
  // StopAllRoutines, so only the last may resume, though its behaviour is disabled.
  EXPECT_EQ(std::count(c.begin(), c.end(), "r.routine-resume"), 1);
  // A routine cannot start on an inactive object.
  o->SetActive(false);
  r->StartRoutine(r->Ticks(0.05f));
  EXPECT_EQ(r->routineCount(), 0);
}

// A routine that stops its own owner's routines while running ends cleanly.
class SelfStopper : public Behaviour {
public:
  int resumed = 0;
  // StopAllRoutines is called from inside the running coroutine and returns into it, so the
  // coroutine's frame has to stay valid until the loop reaches its next co_await. C++ allows a
  // coroutine to be destroyed only while it is suspended.
  RoutineFrame Loop() {
    while (true) {
      co_await WaitSeconds(0.02f);
      ++resumed;
      StopAllRoutines();
    }
  }
};

TEST_F(LifecycleTest, RoutineMayStopItself) {
  SelfStopper* s = nullptr;
  Load([&](Scene& scene) { s = scene.CreateRoot("o")->AddComponent<SelfStopper>(); });
  s->StartRoutine(s->Loop());
  // The wait is as long as one frame, so a routine that was not stopped would resume several times
  // in five frames.
  for (int i = 0; i < 5; ++i) engine.Frame(kDt);
  EXPECT_EQ(s->resumed, 1);
  EXPECT_EQ(s->routineCount(), 0);
}

TEST_F(LifecycleTest, AdditiveReloadDestroysOldObjectsAndHandlesGoMissing) {
  engine.scenes().Register(0, "boot", [&](Scene& s) { s.CreateRoot("Persistent"); });
  engine.scenes().Register(
      1, "game", [&](Scene& s) { s.CreateRoot("SceneController")->AddComponent<Recorder>(&calls, "game"); });
  engine.scenes().LoadSceneNow(0);
  // Additive keeps the boot scene loaded, so "Persistent" should outlive the reload of the game
  // scene.
  engine.scenes().LoadSceneNow(1, LoadSceneMode::Additive);
  engine.Frame(kDt);
  Handle<GameObject> oldController = engine.scenes().FindObject("SceneController");
  Handle<Recorder> oldRecorder = oldController->GetComponent<Recorder>();
  ASSERT_TRUE(oldController);
  Take();

  // Both requests only queue up. The unload is asked for first, and the old scene has to be gone
  // before the new one is built.
  engine.scenes().UnloadSceneAsync(1);
  engine.scenes().LoadScene(1, LoadSceneMode::Additive);
  EXPECT_EQ(engine.scenes().sceneCount(), 2); // nothing happens before the frame ends
  engine.Frame(kDt);
  Calls c = Take();
  // The old object still gets its usual callbacks in this frame, so only the last four entries
  // belong to the swap. Destroy before create shows that the two controllers never overlap.
  const Calls tail(c.end() - 4, c.end());
  EXPECT_EQ(tail, (Calls{"game.disable", "game.destroy", "game.create", "game.enable"}));
  // The handles turn false once their targets are destroyed, where a raw pointer would dangle.
  EXPECT_FALSE(oldController);
  EXPECT_FALSE(oldRecorder);
  EXPECT_EQ(engine.scenes().sceneCount(), 2);
  GameObject* fresh = engine.scenes().FindObject("SceneController");
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, oldController.get());
  EXPECT_NE(engine.scenes().FindObject("Persistent"), nullptr);
  engine.Frame(kDt);
  // The new scene came in at the end of the previous frame, so its start opens this one.
  EXPECT_EQ(Take().front(), "game.start");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject* a = nullptr;
  Load([&](Scene& s) {
    a = s.CreateRoot("a");
    a->AddComponent<Recorder>(&calls, "a");
    a->CreateChild("b")->AddComponent<Recorder>(&calls, "b");
  });
  engine.Frame(kDt);
  Take();
  Handle<GameObject> handle = a;
  GameObject* child = a->GetChild(0);
  Destroy(child);
  Destroy(a); // parent after child: the child must not be freed twice
  // Disabling happens inside Destroy, unlike the freeing. The child was already off when its
  // parent's turn came, so it logs one disable, not two.
  EXPECT_EQ(Take(), (Calls{"b.disable", "a.disable"}));
  EXPECT_TRUE(handle); // still there until the frame ends
  engine.Frame(kDt);
  EXPECT_FALSE(handle);
  Calls c = Take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "b.destroy"), 1);
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.destroy"), 1);
}

// Runs `action` from its OnEnable or OnDisable (the first time only), then records.
class Mover : public Recorder {
public:
  Mover(Calls* calls, std::string name) : Recorder(calls, std::move(name)) {}
  std::function<void()> onEnable, onDisable;
  void OnEnable() override {
    // Recorded before the hook runs, so the log shows this callback ahead of anything the hook
    // sets off.
    Recorder::OnEnable();
    // The hook is emptied before it is called. Moving the object may bring the same callback
    // again, which then finds nothing to run, and the function being executed lives in the local
    // f.
    if (auto f = std::exchange(onEnable, nullptr)) f();
  }
  void OnDisable() override {
    Recorder::OnDisable();
    if (auto f = std::exchange(onDisable, nullptr)) f();
  }
};

// A child moved away by its own callback while its parent's children are being
// walked: every sibling is still visited, and the move lands after the walk.
struct WalkTest : LifecycleTest {
  GameObject* parent = nullptr;
  GameObject* other = nullptr;
  Mover* a = nullptr;
  // The parent is switched off before its children get their components, so create and enable wait
  // until a test activates it. That walk over a, b and c is what the tests disturb.
  void Build(bool otherActive) {
    Load([&](Scene& s) {
      parent = s.CreateRoot("parent");
      parent->SetActive(false);
      a = parent->CreateChild("a")->AddComponent<Mover>(&calls, "a");
      parent->CreateChild("b")->AddComponent<Recorder>(&calls, "b");
      parent->CreateChild("c")->AddComponent<Recorder>(&calls, "c");
      other = s.CreateRoot("other");
      other->SetActive(otherActive);
    });
    Take();
  }
  // Names in child order, so a test checks both who is under a parent and in which order.
  std::vector<std::string> Children(const GameObject& o) const {
    std::vector<std::string> names;
    for (int i = 0; i < o.childCount(); ++i) names.push_back(o.GetChild(i)->name());
    return names;
  }
};

TEST_F(WalkTest, ReparentDuringActivationVisitsEverySiblingThenMoves) {
  Build(/*otherActive=*/true);
  // If the move took effect at once, b would slide into a's place in the list and a walk by index
  // would step over it.
  a->onEnable = [&] { a->gameObject().SetParent(other); };
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"a.create", "a.enable", "b.create", "b.enable", "c.create", "c.enable"}));
  EXPECT_EQ(Children(*parent), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Children(*other), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(a->isActiveAndEnabled());
}

TEST_F(WalkTest, ReparentUnderAnInactiveObjectLandsAfterTheWalkAndDisables) {
  Build(/*otherActive=*/false);
  a->onEnable = [&] { a->gameObject().SetParent(other); };
  parent->SetActive(true);
  // The disable comes last: a is still enabled during the walk, and goes off only when the move
  // puts it under the inactive object.
  EXPECT_EQ(Take(),
            (Calls{"a.create", "a.enable", "b.create", "b.enable", "c.create", "c.enable", "a.disable"}));
  EXPECT_EQ(Children(*other), (std::vector<std::string>{"a"}));
}

TEST_F(WalkTest, ReparentDuringDeactivationVisitsEverySibling) {
  Build(/*otherActive=*/true);
  parent->SetActive(true);
  Take();
  // Children are walked in reverse (c, b, a), components too (b2, b). b moves itself
  // out; a must still go off, and b comes back on under its new parent afterwards.
  auto* b = parent->GetChild(1)->AddComponent<Mover>(&calls, "b2");
  Take();
  b->onDisable = [&] { b->gameObject().SetParent(other); };
  parent->SetActive(false);
  // Going off runs in reverse and coming on runs forwards, so b2 is first to be disabled and last
  // to be enabled. There is no second create.
  EXPECT_EQ(Take(), (Calls{"c.disable", "b2.disable", "b.disable", "a.disable", "b.enable", "b2.enable"}));
  EXPECT_EQ(Children(*parent), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Children(*other), (std::vector<std::string>{"b"}));
}

// The same for the roots of a scene as it wakes up at load.
TEST_F(LifecycleTest, ARootMovedAwayWhileTheSceneWakesLeavesNoRootOff) {
  GameObject* holder = nullptr;
  Load([&](Scene& s) {
    auto* a = s.CreateRoot("a")->AddComponent<Mover>(&calls, "a");
    s.CreateRoot("b")->AddComponent<Recorder>(&calls, "b");
    holder = s.CreateRoot("holder");
    // The builder can still set the hook after adding the component, because the scene wakes its
    // roots only once the builder is done.
    a->onEnable = [a, &holder] { a->gameObject().SetParent(holder); };
  });
  EXPECT_EQ(Take(), (Calls{"a.create", "a.enable", "b.create", "b.enable"}));
  ASSERT_EQ(holder->childCount(), 1);
  EXPECT_EQ(holder->GetChild(0)->name(), "a");
  // Three roots were made, and a is now a child of holder, which leaves b and holder.
  EXPECT_EQ(holder->scene()->rootCount(), 2);
}

TEST(SceneObjects, HierarchyTransformsAndLookups) {
  Calls calls; // outlives the engine, which logs destroys into it
  Engine engine;
  GameObject *root = nullptr, *child = nullptr;
  engine.scenes().Register(0, "s", [&](Scene& s) {
    root = s.CreateRoot("root");
    child = root->CreateChild("child");
    child->CreateChild("leaf")->SetActive(false);
    root->AddComponent<Recorder>(&calls, "unused")->SetEnabled(false);
  });
  Scene* scene = engine.scenes().LoadSceneNow(0);
  root->SetLocalPosition({1, 0, 0});
  root->SetLocalRotation(maths::Yaw(90));
  root->SetLocalScale(Vec3(2.0f));
  child->SetLocalPosition({0, 0, 1});
  // Scale, then rotation, then position: (0,0,1) becomes (0,0,2), turns to (2,0,0) and ends at
  // (3,0,0).
  const Vec3 p = child->position();
  EXPECT_NEAR(p.x, 3.0f, 1e-5f); // yaw 90 turns +z into +x, scaled by 2
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  EXPECT_NEAR(child->lossyScale().x, 2.0f, 1e-6f);
  EXPECT_NEAR(child->forward().x, 1.0f, 1e-5f);
  // Only the root moves below, yet the child's version must rise too, since its world position
  // depends on its parent.
  const uint32_t before = child->transformVersion();
  root->SetLocalPosition({0, 0, 0});
  EXPECT_GT(child->transformVersion(), before);

  // Reparenting keeps the world pose.
  const Vec3 world = child->position();
  // Without a parent the child becomes a root; its local values have to change so that it stays
  // where it was, here at (2,0,0).
  child->SetParent(nullptr);
  EXPECT_NEAR(glm::length(child->position() - world), 0.0f, 1e-5f);
  child->SetParent(root);
  EXPECT_NEAR(glm::length(child->position() - world), 0.0f, 1e-5f);

  EXPECT_EQ(scene->Find("leaf"), nullptr); // inactive objects are not found by name
  EXPECT_NE(root->FindInChildren("leaf"), nullptr);
  // The Recorder on the root is disabled, and the search for components finds it all the same.
  EXPECT_NE(child->GetComponentInParent<Recorder>(), nullptr);
  // The search goes downwards from the child, so the Recorder on its parent does not count.
  EXPECT_EQ(child->GetComponentInChildren<Recorder>(), nullptr);
  // The root has one child; an index past the end gives null.
  EXPECT_EQ(root->GetChild(7), nullptr);
}

TEST(Maths, EulerRoundTripAndYaw) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 180, 0}, {350, 45, 5}};
  for (const Vec3& e : cases) {
    const Quat q = maths::Euler(e);
    const Quat back = maths::Euler(maths::EulerAngles(q));
    // Rotations are compared, not angles, since different angles can describe the same rotation. q
    // and -q are also the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  EXPECT_NEAR(maths::YawOf(maths::Yaw(90)), 90.0f, 1e-4f);
  // Yaw to the left comes back as -90, not 270.
  EXPECT_NEAR(maths::YawOf(maths::LookRotation({-1, 0, 0})), -90.0f, 1e-4f);
}

TEST(RandomSource, RangesAndReproducibility) {
  // Two sources share a seed and one differs. Each draw from a is matched by one of the same kind
  // from b, to keep the two in step.
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(a.Range(12, 13), 12); // upper bound excluded
    const float f = a.Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
    b.Range(12, 13);
    EXPECT_EQ(f, b.Range(-1.0f, 1.0f));
    differs |= a.Range(0, 1000) != c.Range(0, 1000);
    // The result is not needed; the draw makes up for a's draw in the line above, or b would fall
    // behind in the next round.
    b.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
  // An empty or reversed range gives its first bound.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 2), 5);
  EXPECT_EQ(a.Range(2.0f, 2.0f), 2.0f);
}

} // namespace
