// One owner of "paused": a window minimised, a hidden page and the page's upright cover
// each set and clear their own reason; behaviours hear one pause and one resume per
// change, so the four reminders are scheduled once and the seeded numbers do not shift.
#include "platform/engine.h"
#include "reengage/Notification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PauseLog : public Behaviour {
public:
  std::string heard; // "P" per pause, "R" per resume
  void OnAppPause(bool paused) override { heard += paused ? 'P' : 'R'; }
};

struct Step {
  PauseReason reason;
  bool on;
};
constexpr Step kCover{PauseReason::PageCovered, true}, kUncover{PauseReason::PageCovered, false};
constexpr Step kHide{PauseReason::PageHidden, true}, kShow{PauseReason::PageHidden, false};
constexpr Step kMinimise{PauseReason::Background, true}, kRestore{PauseReason::Background, false};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<const char*> heard; // after each step
  std::vector<size_t> pending;    // reminders pending after each step
};

struct Outcome {
  std::vector<std::string> heard;
  std::vector<size_t> pending;
  int cancels = 0;
  int next = 0; // the engine's next random number after the steps
};

Outcome Play(const std::vector<Step>& steps) {
  auto owned = std::make_unique<RecordingDevice>();
  RecordingDevice& device = *owned;
  EngineConfig config;
  config.seed = 7;
  Engine engine(config, nullptr, std::move(owned));
  PauseLog* log = nullptr;
  engine.scenes().Register(0, "pause", [&log](Scene& s) {
    GameObject* o = s.CreateRoot("Notification");
    o->AddComponent<Notification>();
    log = o->AddComponent<PauseLog>();
  });
  engine.scenes().LoadSceneNow(0);
  engine.Frame(1 / 60.f);
  Outcome run;
  for (const Step& step : steps) {
    engine.SetPaused(step.reason, step.on);
    run.heard.push_back(log->heard);
    run.pending.push_back(device.scheduled.size());
  }
  run.cancels = device.cancelAllCount;
  run.next = engine.random().Range(0, 1 << 30);
  return run;
}

TEST(PauseReasonsTest, EachChangeOfPausedIsHeardOnceWhateverTheOrderOfItsReasons) {
  const Case cases[] = {
      {"cover, hide, show, uncover", {kCover, kHide, kShow, kUncover}, {"P", "P", "P", "PR"}, {4, 4, 4, 0}},
      {"hide, cover, uncover, show", {kHide, kCover, kUncover, kShow}, {"P", "P", "P", "PR"}, {4, 4, 4, 0}},
      {"cover, hide, uncover, show", {kCover, kHide, kUncover, kShow}, {"P", "P", "P", "PR"}, {4, 4, 4, 0}},
      {"the same reason twice", {kCover, kCover, kUncover, kUncover}, {"P", "P", "PR", "PR"}, {4, 4, 0, 0}},
      {"a reason cleared that was never set", {kShow, kUncover, kRestore}, {"", "", ""}, {0, 0, 0}},
      {"minimised, then hidden and shown",
       {kMinimise, kHide, kShow, kRestore},
       {"P", "P", "P", "PR"},
       {4, 4, 4, 0}},
      {"two trips", {kHide, kShow, kCover, kUncover}, {"P", "PR", "PRP", "PRPR"}, {4, 0, 4, 0}},
  };
  const int once = Play({kHide, kShow}).next;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Play(c.steps);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(run.heard[i], c.heard[i]) << "after step " << i + 1;
      EXPECT_EQ(run.pending[i], c.pending[i]) << "after step " << i + 1;
    }
    const std::string& all = run.heard.back();
    EXPECT_EQ(run.cancels, static_cast<int>(std::count(all.begin(), all.end(), 'R')));
    // Each pause draws four reminder ids: a pause heard twice would shift every number after it.
    if (all == "PR") {
      EXPECT_EQ(run.next, once);
    }
  }
}

TEST(PauseReasonsTest, ThePauseHookHearsTheSameChangesAsTheBehaviours) {
  Engine engine;
  std::vector<bool> told;
  engine.pauseHook = [&told](bool paused) { told.push_back(paused); };
  for (const Step& s : {kCover, kHide, kShow, kUncover, kMinimise, kRestore})
    engine.SetPaused(s.reason, s.on);
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(engine.paused());
  engine.SetPaused(PauseReason::PageHidden, true);
  EXPECT_TRUE(engine.paused(PauseReason::PageHidden));
  EXPECT_FALSE(engine.paused(PauseReason::PageCovered));
}

} // namespace
