/*
 * Shows the player's name and flag on a label that follows the player on screen. UpdateName reads
 * the stored name and picks the flag from the device language; OnLateUpdate projects a point above
 * the player each frame and shows or hides the body with the player.
 */
#include "hud/PlayerName.h"

#include "hud/CountryFlags.h"
#include "hud/LabelSpace.h"
#include "hud/UIManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace {
const Vec3 kAbovePlayer{0.0f, 0.5f, 0.0f};
}

void PlayerName::OnCreate() {
  uiManager = gameObject().GetComponentInParent<UIManager>();
  FindParts();
}

void PlayerName::FindParts() {
  // body_ marks the search as done; while there is no child 0, each call searches again.
  if (body_) return;
  body_ = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
  if (!body_) return;
  bodyElement_ = body_->GetComponent<UiElement>();
  plate_ = body_->GetComponent<FloatingLabel>();
  nameText_ = body_->GetComponent<Text>();
  if (body_->childCount() > 0) flagImage_ = body_->GetChild(0)->GetComponent<Image>();
  if (!camera && gameObject().scene()) camera = labels::FindCamera(*gameObject().scene());
}

void PlayerName::UpdateName() {
  FindParts();
  // The label may be asked before it ever woke (loaded inside an inactive panel).
  if (!uiManager) uiManager = gameObject().GetComponentInParent<UIManager>();
  // Stays when the store has no name, which UIManager brings about by deleting the key once the
  // field is emptied.
  std::string name = "No Name";
  if (uiManager && attached()) {
    Store& store = engine().store();
    if (store.HasKey(uiManager->key_player_name)) name = store.GetString(uiManager->key_player_name);
  } else {
    spdlog::warn("PlayerName: no UIManager above the label");
  }
  if (nameText_) nameText_->text = name;
  if (flagImage_ && attached())
    flagImage_->sprite = CountryFlags::GetFlag(CountryFlags::GetCountryCode(engine().device().Language()));
}

void PlayerName::OnLateUpdate() {
  if (!body_) return;
  if (!Player || !Player->activeInHierarchy()) {
    // Hides the child only, so this object remains active and brings the body back when the player
    // returns.
    body_->SetActive(false);
    return;
  }
  body_->SetActive(true);
  if (camera && bodyElement_) {
    const Vec3 p = camera->WorldToScreenPoint(Player->position() + kAbovePlayer, engine().screenSize());
    bodyElement_->screenPoint = Vec2(p.x, p.y);
    if (plate_) plate_->depth = p.z;
  }
}
