#include "app/Monkey.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

#include <array>
#include <string>

namespace {
constexpr float kScreenWidth = 1280.0f, kScreenHeight = 720.0f;

// Names people type, and bytes no keyboard should produce.
const std::array<std::string, 12> kNames = {
    std::string(),
    "Tom",
    "Whiskers the Third",
    "\xc3\xb1\x61nd\xc3\xba",               // ñandú
    "\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab", // three CJK characters
    "\xf0\x9f\x90\xb1\xf0\x9f\x90\xb1",     // two emoji
    "\xff\xfe\xfd",                         // not UTF-8
    "\xe7\x8c",                             // a cut multi-byte character
    std::string("nul\0inside", 10),         // an embedded NUL
    "{}{:>99999}%s%n",                      // format directives
    std::string(300, 'x'),                  // far past the limit
    "line\nbreak\ttab",
};

struct Weights {
  int press, drag, endDrag, edit, back, pause;
  int total() const { return press + drag + endDrag + edit + back + pause; }
};
// The autopilot steers in pilot mode, so the monkey only pokes at the screen.
constexpr Weights kChaos{55, 20, 8, 6, 6, 5};
constexpr Weights kPilot{70, 0, 0, 10, 10, 10};
} // namespace

Monkey::Monkey(uint64_t seed) : random_(seed ^ 0x6d6f6e6b65790001ULL), pilot_(seed) {
  buttons_.reserve(128);
  fields_.reserve(8);
}

float Monkey::NextFrameTime() {
  if (hitchPending_) {
    hitchPending_ = false;
    return random_.Range(0.2f, 0.5f);
  }
  return random_.Range(kMinFrameSeconds, kMaxFrameSeconds);
}

void Monkey::Tick(Engine& engine) {
  if (backgroundFrames_ > 0) {
    // In the background nobody touches the screen.
    if (--backgroundFrames_ == 0) {
      engine.PauseApp(false);
      hitchPending_ = true;
    }
    return;
  }
  const double now = engine.time().unscaledTime();
  if (now >= modeUntil_) {
    // The lobby only shows at launch (the autopilot leaves it at once), so the first
    // stretch is more often chaos and longer: time for the shop and the settings.
    const bool first = modeUntil_ == 0;
    const bool chaos = random_.Range(0, 100) < (first ? 60 : 35);
    mode_ = chaos ? Mode::Chaos : Mode::Pilot;
    modeUntil_ = now + (chaos ? random_.Range(1.0f, first ? 12.0f : 4.0f) : random_.Range(2.0f, 8.0f));
    // The finger lifts between the two players.
    engine.input().EndDrag();
    dragging_ = false;
  }
  if (mode_ == Mode::Pilot)
    pilot_.Tick(engine);
  else if (dragging_)
    engine.input().Drag(dragAt_, dragStart_); // the finger stays down
  if (now >= nextAction_) {
    nextAction_ = now + (mode_ == Mode::Chaos ? random_.Range(0.05f, 0.6f) : random_.Range(0.4f, 2.5f));
    Act(engine);
  }
}

void Monkey::Act(Engine& engine) {
  const Weights& w = mode_ == Mode::Chaos ? kChaos : kPilot;
  int roll = random_.Range(0, w.total());
  if ((roll -= w.press) < 0) return PressSomeButton(engine);
  if ((roll -= w.drag) < 0) return ChaosDrag(engine);
  if ((roll -= w.endDrag) < 0) return EndDrag(engine);
  if ((roll -= w.edit) < 0) return EditSomeField(engine);
  if ((roll -= w.back) < 0) {
    ++counts_.backs;
    engine.input().PressBack();
    return;
  }
  ++counts_.pauses;
  EndDrag(engine);
  engine.PauseApp(true);
  backgroundFrames_ = random_.Range(2, 120);
}

void Monkey::PressSomeButton(Engine& engine) {
  buttons_.clear();
  SceneManager& scenes = engine.scenes();
  for (int s = 0; s < scenes.sceneCount(); ++s) {
    Scene* scene = scenes.GetSceneAt(s);
    if (scene->unloading()) continue;
    for (int r = 0; r < scene->rootCount(); ++r) scene->root(r)->GetComponentsInChildren<Button>(buttons_);
  }
  // Only what a finger could hit: shown and taking presses.
  std::erase_if(buttons_, [](Button* b) { return !b->isActiveAndEnabled() || !b->interactable; });
  if (buttons_.empty()) return;
  Button* b = buttons_[static_cast<size_t>(random_.Range(0, static_cast<int>(buttons_.size())))];
  spdlog::debug("monkey: press {}", b->gameObject().name());
  ++counts_.presses;
  engine.QueueClick(b);
}

void Monkey::EditSomeField(Engine& engine) {
  fields_.clear();
  SceneManager& scenes = engine.scenes();
  for (int s = 0; s < scenes.sceneCount(); ++s) {
    Scene* scene = scenes.GetSceneAt(s);
    if (scene->unloading()) continue;
    for (int r = 0; r < scene->rootCount(); ++r) scene->root(r)->GetComponentsInChildren<InputField>(fields_);
  }
  std::erase_if(fields_, [](InputField* f) { return !f->isActiveAndEnabled(); });
  if (fields_.empty()) return;
  InputField* f = fields_[static_cast<size_t>(random_.Range(0, static_cast<int>(fields_.size())))];
  ++counts_.edits;
  engine.QueueTextEdit(f, kNames[static_cast<size_t>(random_.Range(0, static_cast<int>(kNames.size())))]);
}

void Monkey::ChaosDrag(Engine& engine) {
  if (!dragging_ || random_.Range(0, 4) == 0)
    dragStart_ = {random_.Range(0.0f, kScreenWidth), random_.Range(0.0f, kScreenHeight)};
  // Now and then far off the screen, as a finger sliding past the edge reports.
  const float margin = random_.Range(0, 10) == 0 ? 2000.0f : 0.0f;
  dragAt_ = {random_.Range(-margin, kScreenWidth + margin), random_.Range(-margin, kScreenHeight + margin)};
  if (random_.Range(0, 10) == 0) dragAt_ = dragStart_; // a finger that has not moved yet
  dragging_ = true;
  ++counts_.drags;
  engine.input().Drag(dragAt_, dragStart_);
}

void Monkey::EndDrag(Engine& engine) {
  if (!dragging_) return;
  dragging_ = false;
  engine.input().EndDrag();
}
