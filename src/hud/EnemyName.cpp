/*
 * Drives one bot label. Binding through UpdateNameAndEnemyTarget wakes the label, fills in name
 * and flag and stores the anchor; OnLateUpdate then projects that anchor to the screen and
 * refreshes the gauge. Parts of the layout may be missing, so their uses are guarded.
 */
#include "hud/EnemyName.h"

#include "combatants/EnemyMovement.h"
#include "hud/CountryFlags.h"
#include "hud/LabelSpace.h"
#include "hud/ListName.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <algorithm>

namespace {
constexpr float kSkillCooldown = 10.0f; // seconds, the bots' skill period
}

void EnemyName::OnCreate() { FindParts(); }

void EnemyName::FindParts() {
  // element_ doubles as the done mark, so later calls return at once when it has been found.
  if (element_) return;
  element_ = gameObject().GetComponent<UiElement>();
  plate_ = gameObject().GetComponent<FloatingLabel>();
  body_ = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
  if (body_) {
    nameText_ = body_->GetComponent<Text>();
    if (body_->childCount() > 0) flagImage_ = body_->GetChild(0)->GetComponent<Image>();
  }
  if (gameObject().childCount() > 1) gauge_ = gameObject().GetChild(1)->GetComponent<Image>();
  if (!camera && gameObject().scene()) camera = labels::FindCamera(*gameObject().scene());
}

void EnemyName::UpdateNameAndEnemyTarget(GameObject* anchor) {
  gameObject().SetActive(true);
  FindParts(); // the label may be bound while its holder is still asleep
  const std::string name = listNameScr ? listNameScr->GenarateName() : std::string();
  if (nameText_) nameText_->text = name;
  enemyTarget = anchor;
  enemyMovement = anchor ? anchor->GetComponentInParent<EnemyMovement>() : nullptr;
  if (flagImage_ && attached()) flagImage_->sprite = CountryFlags::GetRandomFlag(engine().random());
}

void EnemyName::UpdateTimeActiveSkill() {
  if (!gauge_ || !enemyMovement) return;
  const float left = std::max(enemyMovement->lastTimeActiveSkill, 0.0f);
  // The fill grows as the countdown shrinks: 7.5 s left gives 1 - 7.5 / 10 = 0.25, and 0 or less
  // gives a full gauge.
  gauge_->fillAmount = std::clamp(1.0f - left / kSkillCooldown, 0.0f, 1.0f);
}

void EnemyName::OnLateUpdate() {
  if (!body_) return;
  if (!enemyTarget) {
    // Only the body is switched off; the label object stays active, so a later frame can show it
    // again.
    body_->SetActive(false);
    return;
  }
  body_->SetActive(enemyTarget->activeInHierarchy());
  if (camera && element_) {
    const Vec3 p = camera->WorldToScreenPoint(enemyTarget->position(), engine().screenSize());
    element_->screenPoint = Vec2(p.x, p.y);
    if (plate_) plate_->depth = p.z;
  }
  UpdateTimeActiveSkill();
}
