/*
 * Builds the UI rooms that show the preview cats, and the frame and confetti for a win. Both
 * preview builders take the same path: a panel gets a StageFit with its neighbouring elements as
 * bounds, AddStage fills it with a light and a view, and a StageFacing links that view to the
 * object that turns. Eye, aim and floor positions are given in the frame of the view's anchor.
 * BuildCloseUpFrame stops after the StageFit, while BuildWinCelebration works on the player and
 * the crown.
 */
#include "content/Stages.h"

#include "content/UiParts.h"
#include "content/art/Pedestal.h"
#include "hud/StageFacing.h"
#include "hud/StageFit.h"
#include "hud/UprightSpin.h"
#include "hud/WinCelebration.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

#include <string>

namespace {
constexpr Vec2 kBottomLeft{0.0f, 0.0f};

using ui::OnViewLayer;
} // namespace

StageView* AddStage(GameObject& room, GameObject& stage, GameObject* anchor) {
  auto* pool = room.CreateChild("Light")->AddComponent<Image>();
  pool->sprite = Sprite{"fx_stage_light"};
  pool->stretch = true;
  auto* view = room.CreateChild("Stage")->AddComponent<StageView>();
  view->stretch = true;
  view->stage = &stage;
  view->anchor = anchor;
  view->floorMesh = art::PedestalMesh();
  view->floorMaterial = art::PedestalMaterial();
  view->shadowMesh = art::BlobShadowMesh();
  view->shadowMaterial = art::BlobShadowMaterial();
  return view;
}

GameObject* BuildPreviewStandView(GameObject& carousel, GameObject& stand, GameObject& turntable,
                                  const std::vector<GameObject*>& above) {
  GameObject* room = ui::Panel(carousel, "PreviewStandView", kBottomLeft, {0, 0}, {300, 260});
  auto* fit = room->AddComponent<StageFit>();
  fit->above = above;
  fit->below = &carousel;
  fit->maxHeight = 300.0f;
  fit->widthPerHeight = 1.1f;
  fit->gap = 6.0f;
  // In the stand's frame, in the cat's own units (the stand's scale applies to all):
  // the cat faces -z, toward where the world's camera is.
  StageView* view = AddStage(*room, stand, &stand);
  // The eye is 0.75 above the aim point and 4.6 in front of it, so the view tilts down by about 9
  // degrees.
  view->eye = {0.0f, 0.85f, -4.6f};
  view->lookAt = {0.0f, 0.1f, 0.0f};
  view->fieldOfView = 23.0f;
  view->floorPosition = {0.0f, -0.47f, 0.0f};
  view->floorScale = {0.74f, 0.4f, 0.74f};
  auto* facing = room->AddComponent<StageFacing>();
  facing->view = view;
  facing->turntable = &turntable;
  // Read once, here: the turntable must already be in its rest pose when this is called.
  facing->rest = turntable.localRotation();
  facing->axis = maths::kForward;
  OnViewLayer(*room);
  return room;
}

GameObject* BuildShopStageView(GameObject& shopRoot) {
  GameObject* canvas = shopRoot.FindInChildren("ShopCanvas");
  GameObject* stage = shopRoot.FindInChildren("PreviewStage");
  GameObject* close = shopRoot.FindInChildren("CloseButton");
  GameObject* arrows = shopRoot.FindInChildren("BodyArrows");
  GameObject* items = shopRoot.FindInChildren("Items");
  // Checked before anything is created, so a shop lacking one of these parts is left as it was and
  // the caller gets null.
  if (!canvas || !stage || !close || !arrows || !items) return nullptr;
  GameObject* room = ui::Panel(*canvas, "ShopStageView", kBottomLeft, {0, 0}, {300, 300});
  auto* fit = room->AddComponent<StageFit>();
  fit->above = {close};
  fit->below = arrows;
  fit->beside = items;
  fit->maxHeight = 380.0f;
  fit->widthPerHeight = 0.95f;
  fit->lift = 0.35f;
  // In the shop's own frame (the stage's parent): from in front of the cat at rest,
  // a little to its right, and above.
  const Vec3 at = stage->localPosition();
  // The yaw is applied before the stage's own rotation, so the 18 degrees are measured from the
  // cat's front however the stage is turned at rest.
  const Vec3 front = stage->localRotation() * maths::Yaw(-18.0f) * maths::kForward;
  // Anchored to the parent because the stage itself is what turns; an eye fixed in the stage's
  // frame would go round with it and the cat would seem to stand still.
  StageView* view = AddStage(*room, *stage, stage->parent());
  view->eye = at + front * 4.3f + Vec3(0.0f, 0.95f, 0.0f);
  view->lookAt = at + Vec3(0.0f, 0.12f, 0.0f);
  view->fieldOfView = 25.0f;
  view->floorPosition = at + Vec3(0.0f, -0.47f, 0.0f);
  view->floorScale = {0.72f, 0.4f, 0.72f};
  auto* facing = room->AddComponent<StageFacing>();
  facing->view = view;
  facing->turntable = stage;
  facing->rest = stage->localRotation();
  facing->axis = maths::kUp;
  OnViewLayer(*room);
  return room;
}

UiElement* BuildCloseUpFrame(GameObject& endScreen, GameObject& above, GameObject& below) {
  GameObject* room = ui::Panel(endScreen, "CloseUpFrame", kBottomLeft, {0, 0}, {300, 240});
  auto* fit = room->AddComponent<StageFit>();
  fit->above = {&above};
  fit->below = &below;
  fit->maxHeight = 360.0f;
  fit->widthPerHeight = 1.0f;
  fit->lift = 0.5f;
  OnViewLayer(*room);
  return room->GetComponent<UiElement>();
}

void BuildWinCelebration(GameObject& endScreen, GameObject& player, GameObject* crown, UiElement* plate) {
  // The bursts hang under the player, so they move with it, while the component that holds them
  // sits on the end screen.
  GameObject* holder = player.CreateChild("WinConfetti");
  auto* celebration = endScreen.AddComponent<WinCelebration>();
  celebration->plate = plate;
  // The crown's mesh on an upright child that turns about the cat's up axis.
  if (auto* worn = crown ? crown->GetComponent<MeshRenderer>() : nullptr) {
    GameObject* upright = crown->CreateChild("Upright");
    auto* shown = upright->AddComponent<MeshRenderer>();
    shown->mesh = worn->mesh;
    shown->material = worn->material;
    // Only the renderer is switched off, so the crown is not drawn twice and its object, the
    // parent of the upright copy, stays active. Without a crown or a renderer on it this block is
    // skipped and the confetti is still built.
    worn->SetEnabled(false);
    upright->AddComponent<UprightSpin>();
    OnViewLayer(*upright);
  }
  for (int i = 0; i < 3; ++i) {
    GameObject* burst = holder->CreateChild("Burst" + std::to_string(i));
    burst->SetLocalPosition({0.0f, 0.2f, 0.0f});
    burst->SetLocalScale(Vec3(0.8f));
    auto* confetti = burst->AddComponent<ParticleEffect>();
    confetti->kind = ParticleEffect::Kind::Confetti;
    confetti->particleCount = 70;
    confetti->duration = 1.6f;
    confetti->hideWhenDone = true;
    // Each burst is set up first and left inactive, so no confetti shows until it is activated.
    burst->SetActive(false);
    celebration->bursts.push_back(burst);
  }
  OnViewLayer(*holder);
}
