#include "app/Autopilot.h"

#include "arena/GroundController.h"
#include "arena/MapShapes.h"
#include "combatants/EnemyPool.h"
#include "content/Scenes.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <cmath>
#include <limits>
#include <string>

namespace {
constexpr float kScreenCentreX = 640.0f, kScreenCentreY = 360.0f;
constexpr double kLobbyWaitSeconds = 1.5; // a person looks at the lobby before pressing start
constexpr float kEdgeLookAhead = 2.2f;    // world units ahead that must still be floor
constexpr float kSkillRange = 2.6f;

float Yaw(const Vec3& from, const Vec3& to) {
  return std::atan2(to.x - from.x, to.z - from.z) * maths::kRad2Deg;
}

// True when a world point lies on the current, shrunken floor of map `index`.
bool OnFloor(const GroundController& ground, int index, const Vec3& world) {
  const GameObject* map = ground.MapPlay;
  if (!map || map->childCount() == 0) return true;
  const float scale = map->localScale().x * map->GetChild(0)->localScale().x;
  if (scale <= 0) return false;
  return maps::Contains(maps::ShapeAt(index), {world.x / scale, world.z / scale});
}
} // namespace

Button* FindButton(GameObject* root, const char* name) {
  if (!root) return nullptr;
  GameObject* o = root->FindInChildren(name);
  return o ? o->GetComponent<Button>() : nullptr;
}

void Autopilot::Press(Engine& engine, Button& button) {
  engine.QueueClick(&button);
  if (actions_)
    *actions_ +=
        "click:" + button.gameObject().name() + "@" + std::to_string(engine.time().frameCount()) + ";";
}

// The finger at `start + offset`: held and moved as a touch, or, when recording, a
// mouse pressed again at the centre whenever its whole-pixel offset changes (what the
// window's "drag" action does: up, down at the centre, moved by the offset).
void Autopilot::Point(Engine& engine, Vec2 start, Vec2 offset) {
  if (!actions_) {
    engine.input().Drag(start + offset, start);
    dragging_ = true;
    return;
  }
  const Vec2 whole = glm::round(offset);
  if (whole == pressedOffset_) return;
  const Vec2 centre = glm::floor(engine.screenSize() * 0.5f);
  if (dragging_) engine.input().EndDrag();
  engine.input().Drag(centre, centre);
  engine.input().Drag(centre + whole, centre);
  dragging_ = true;
  pressedOffset_ = whole;
  *actions_ += "drag:" + std::to_string(static_cast<int>(whole.x)) + "," +
               std::to_string(static_cast<int>(whole.y)) + "@" + std::to_string(engine.time().frameCount()) +
               ";";
}

SceneController* Autopilot::FindController(Engine& engine) const {
  GameObject* o = engine.scenes().FindObject("SceneController");
  return o ? o->GetComponent<SceneController>() : nullptr;
}

void Autopilot::Tick(Engine& engine) {
  SceneController* sc = FindController(engine);
  if (!sc) return;
  if (sc->isWin || sc->isGameOver) {
    if (dragging_) engine.input().EndDrag();
    dragging_ = false;
    return;
  }
  if (!sc->isPLay) {
    PressLobby(engine, *sc);
    return;
  }
  Steer(engine, *sc);
}

void Autopilot::PressLobby(Engine& engine, SceneController& sc) {
  const double now = engine.time().unscaledTime();
  if (!sc.isDemo) return; // the countdown: nothing to press
  if (lobbySince_ < 0) lobbySince_ = now;
  if (now - lobbySince_ < kLobbyWaitSeconds) return;
  lobbySince_ = now; // one press, then wait again for the screen to change
  GameObject& root = sc.gameObject();
  const bool guideShown = sc.guideCanvas && sc.guideCanvas->activeSelf();
  if (Button* b = FindButton(&root, guideShown ? "BtnCloseGuide" : "BtnStart")) Press(engine, *b);
}

void Autopilot::Steer(Engine& engine, SceneController& sc) {
  const double now = engine.time().time();
  if (now >= nextDecision_) {
    bool skill = false;
    headingDegrees_ = ChooseHeading(engine, sc, skill);
    skillWanted_ = skill;
    // Reaction times vary a little, like a person's.
    nextDecision_ = now + kDecisionSeconds * random_.Range(0.7f, 1.3f);
    if (skillWanted_ && !sc.blockActiveSkill)
      if (Button* b = FindButton(&sc.gameObject(), "BtnSkill")) Press(engine, *b);
  }
  // The finger stays down and points where the cat should run, measured from the
  // camera's yaw as the drag handler does.
  const float cameraYaw = sc.cameraObj ? maths::EulerAngles(sc.cameraObj->rotation()).y : 0.0f;
  const float a = (headingDegrees_ - cameraYaw) * maths::kDeg2Rad;
  Point(engine, {kScreenCentreX, kScreenCentreY}, kDragPixels * Vec2(std::sin(a), std::cos(a)));
}

float Autopilot::ChooseHeading(Engine& /*engine*/, SceneController& sc, bool& skill) {
  skill = false;
  GameObject* player = sc.Player;
  if (!player || !sc.gameManager || !sc.gameManager->enemyParent) return headingDegrees_;
  const Vec3 p = player->position();
  const float current = maths::YawOf(player->rotation());

  // The edge first: if the floor ends just ahead, turn back toward the middle.
  if (sc.groundController) {
    const Vec3 ahead = p + player->forward() * kEdgeLookAhead;
    if (!OnFloor(*sc.groundController, sc.indexMap, ahead) || !OnFloor(*sc.groundController, sc.indexMap, p))
      return Yaw(p, Vec3(0.0f)) + random_.Range(-15.0f, 15.0f);
  }

  // Then a victim: the nearest bot not bigger than us, else the nearest of all.
  const float mySize = sc.playerInfor ? sc.playerInfor->size : 0.25f;
  GameObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  GameObject* bots = sc.gameManager->enemyParent;
  for (int i = 0; i < bots->childCount(); ++i) {
    GameObject* bot = bots->GetChild(i);
    const auto* info = bot->GetComponent<Infomation>();
    if (!bot->activeSelf() || (info && info->isDead)) continue;
    const float d = maths::Distance(p, bot->position());
    const float bigger = info && info->size > mySize ? 6.0f : 0.0f;
    // Bots near the edge are the easiest to push off: prefer them a little.
    const float edge = glm::length(Vec2(bot->position().x, bot->position().z)) * 0.3f;
    const float score = d + bigger - edge;
    if (score < bestScore) {
      bestScore = score;
      best = bot;
    }
  }
  if (!best) return current;
  // Aim so the push sends the bot outward: at a point just inside it from the centre.
  const Vec3 b = best->position();
  const Vec3 outward = maths::Normalized(Vec3(b.x, 0.0f, b.z));
  const Vec3 aim = b - outward * 0.6f;
  const float d = maths::Distance(p, b);
  skill = d < kSkillRange;
  return Yaw(p, d < 1.2f ? b : aim) + random_.Range(-4.0f, 4.0f);
}
