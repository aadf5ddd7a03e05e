/*
 * Fills its object with up to `limit` label copies on creation, handing their EnemyName the name
 * pool found above it, and can deactivate all its children later.
 */
#include "hud/GenarateEnemyName.h"

#include "hud/EnemyName.h"
#include "hud/ListName.h"
#include "platform/log.h"

void GenarateEnemyName::OnCreate() { Genarate(); }

void GenarateEnemyName::Genarate() {
  if (!EnemyNameTemplate) {
    spdlog::error("GenarateEnemyName: no label template");
    return;
  }
  ListName* names = gameObject().GetComponentInParent<ListName>();
  for (int i = 0; i < limit; ++i) {
    std::unique_ptr<GameObject> copy = EnemyNameTemplate();
    // A null copy is skipped, so there can be fewer children than `limit`, still indexed without
    // holes.
    if (!copy) continue;
    // Inactive before it joins the tree, so a label wakes only when it is bound.
    copy->SetActive(false);
    GameObject* label = gameObject().AddChild(std::move(copy));
    label->SetLocalScale(Vec3(1.0f));
    if (auto* enemyName = label->GetComponent<EnemyName>()) enemyName->listNameScr = names;
  }
}

void GenarateEnemyName::DisActive() {
  for (int i = 0; i < gameObject().childCount(); ++i) gameObject().GetChild(i)->SetActive(false);
}
