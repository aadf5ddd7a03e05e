/*
 * Fills a scene with a staged match: a camera, a platform, wandering cats, effects, a preview
 * stand and, as the options ask, name plates and counters. BuildArtShowcase calls the builders in
 * an order that matters, since the cats need the camera, the label layer and the effect list to
 * exist already. Small behaviours then keep the picture moving frame by frame. ShowcaseHitEffects
 * sits on the camera object and collects what ShowHitEffects later switches on and off.
 */
#include "content/art/ArtShowcase.h"

#include "camera/CameraShake.h"
#include "content/art/Markers.h"
#include "match/Infomation.h"

#include "content/art/Accessories.h"
#include "content/art/CatModel.h"
#include "content/art/Crown.h"
#include "content/art/Markers.h"
#include "content/art/Pedestal.h"
#include "content/art/Platforms.h"
#include "content/art/Skins.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

#include <cmath>
#include <string>
#include <vector>

namespace art {
namespace {

// Cats wander in circles so the picture changes every frame like a match does.
class ShowcaseWander : public Behaviour {
public:
  // The speed is in radians per second and the phase in radians, so the phase sets where on the
  // circle a cat starts.
  float radius = 4, speed = 0.5f, phase = 0;
  Text* label = nullptr;
  FloatingLabel* plate = nullptr;
  Camera* camera = nullptr;
  void OnUpdate() override {
    // The place is worked out afresh from the clock, not added up per frame, so the frame rate
    // does not change the path.
    const float t = static_cast<float>(engine().time().time()) * speed + phase;
    // The absolute sine makes small hops: the height moves between 0.5 and 0.55.
    const Vec3 p{std::cos(t) * radius, 0.5f + std::abs(std::sin(t * 6.0f)) * 0.05f, std::sin(t) * radius};
    // The look direction is the tangent of the circle, so a cat faces where it walks. With radius
    // 0 it turns on the spot.
    gameObject().SetLocalPose(p, maths::LookRotation(Vec3(-std::sin(t), 0, std::cos(t))));
  }
  void OnLateUpdate() override {
    // Runs in the late update, after OnUpdate has moved the cat, so the plate does not trail a
    // frame behind. Without name plates the label is null and nothing is done.
    if (!label || !camera) return;
    const Vec3 s =
        camera->WorldToScreenPoint(gameObject().position() + Vec3(0, 0.75f, 0), engine().screenSize());
    label->screenPoint = Vec2(s);
    if (plate) plate->depth = s.z;
  }
};

// Keeps the view shaking as a run of bumps would.
class ShowcaseShaking : public Behaviour {
public:
  CameraShake* shake = nullptr;
  void OnUpdate() override {
    // Starts a new shake only once the last has ended, instead of restarting it each frame.
    if (shake && !shake->shaking()) shake->Shake(4.0f);
  }
};

// Keeps a cat's skill running, so its dash shows the whole time.
class ShowcaseDash : public Behaviour {
public:
  Infomation* record = nullptr;
  void OnUpdate() override {
    if (!record) return;
    // Written again on every update, so the remaining time is put back to 1 before it can run out.
    record->activeSkill = true;
    record->timeActiveSkill = 1.0f;
  }
};

// Shows and hides the hit and skill effects as one, so a benchmark can weigh them.
class ShowcaseHitEffects : public Behaviour {
public:
  // Plain pointers to things the scene holds. Objects are switched as a whole; behaviours are only
  // enabled or disabled, because they share the camera's object, and switching that off would take
  // the camera with it.
  std::vector<GameObject*> objects;
  std::vector<Behaviour*> behaviours;
  void Show(bool shown) {
    for (GameObject* o : objects) o->SetActive(shown);
    for (Behaviour* b : behaviours) b->SetEnabled(shown);
  }
};

} // namespace

void ShowHitEffects(Scene& scene, bool shown) {
  // Found by the name BuildShowcaseCamera gives. A scene without that camera or component is left
  // alone, and one built without hit effects has empty lists, so the call changes nothing there.
  if (GameObject* camera = scene.Find("Main Camera"))
    if (auto* effects = camera->GetComponent<ShowcaseHitEffects>()) effects->Show(shown);
}

namespace {

// The match's camera over the platform, or close to the front row (`closeUp`).
GameObject* BuildShowcaseCamera(Scene& scene, const ShowcaseOptions& o) {
  GameObject* cameraObject = scene.CreateRoot("Main Camera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->fieldOfView = 50;
  camera->cloudSea = true; // the match's void
  cameraObject->SetLocalPose({0, 11.5f, -12.5f}, maths::LookRotation(Vec3(0, -0.68f, 1)));
  // Replaces the pose set just above. This one looks towards negative z, the direction in which
  // the close-up's rows of cats recede.
  if (o.closeUp) cameraObject->SetLocalPose({0.6f, 2.4f, 4.2f}, maths::LookRotation(Vec3(-0.1f, -0.38f, -1)));
  return cameraObject;
}

void BuildShowcaseGround(Scene& scene, const ShowcaseOptions& o) {
  GameObject* ground = scene.CreateRoot("Ground");
  ground->SetLocalScale(Vec3(8.5f));
  auto* platform = ground->AddComponent<MeshRenderer>();
  platform->mesh = PlatformMesh(static_cast<PlatformShape>(o.platformShape));
  // A floor number past the end wraps round: with five floors, 7 shows floor 2. The list must not
  // be empty.
  platform->material = FloorMaterials()[static_cast<size_t>(o.floor) % FloorMaterials().size()];
}

// A name plate over cat `i` on the labels' layer, as the game's: kept apart, the player's on top.
void AddNamePlate(GameObject* labels, int i, ShowcaseWander* wander) {
  GameObject* label = labels->CreateChild("Label" + std::to_string(i));
  auto* text = label->AddComponent<Text>();
  // The text is placed by its screenPoint, which ShowcaseWander writes each frame through the
  // pointer stored below.
  text->screenPosition = true;
  text->size = {160, 28};
  text->fontSize = 17;
  text->bold = true;
  text->text = i == 0 ? "You" : "Kitty " + std::to_string(i);
  text->outlineColor = {0.2f, 0.15f, 0.3f, 0.9f};
  text->fitToLine = true;
  wander->label = text;
  wander->plate = label->AddComponent<FloatingLabel>();
  wander->plate->rank = i == 0 ? 1 : 0;
}

// Cat `i`: a skin and some accessories, wandering (or standing in rows in a close-up);
// the first wears the crown, every fourth from the second leaves a speed trail.
void BuildShowcaseCat(Scene& scene, const ShowcaseOptions& o, int i, Camera* camera, GameObject* labels,
                      ShowcaseHitEffects* hitEffects) {
  const auto& skins = BodySkinMaterials();
  GameObject* cat = scene.CreateRoot("Cat" + std::to_string(i));
  GameObject* model = cat->CreateChild("Model");
  BuildCatModel(model, skins[static_cast<size_t>(i) % skins.size()]);
  for (int slot = 0; slot < kAccessorySlots; ++slot) {
    // Leaves out one slot per cat, a different one in turn: cat 0 goes without slot 2, cat 1
    // without slot 1, cat 2 without slot 0, and then it repeats.
    if ((i + slot) % 3 == 2) continue;
    GameObject* part = model->CreateChild("Part" + std::to_string(slot));
    auto* r = part->AddComponent<MeshRenderer>();
    // Item 0's mesh is only a start; the material carries the mesh of the item really chosen. Cat
    // 3 in slot 1 gets (1 + 1) % 3 = 2, the bow tie.
    r->mesh = AccessoryMesh(slot, 0);
    r->material = AccessoryMaterial(slot, (i / 2 + slot) % kItemsPerSlot);
  }
  if (i == 0) {
    BuildCrown(model)->SetLocalPosition({0, 0.5f, 0});
    BuildFloorRing(cat);
  }
  auto* wander = cat->AddComponent<ShowcaseWander>();
  // Cat 0 stays in the middle; the others walk on five circles, from 1.8 for cat 5 out to 6.6 for
  // cat 4.
  wander->radius = i == 0 ? 0.0f : 1.8f + 1.2f * static_cast<float>(i % 5);
  if (o.closeUp) {
    wander->radius = 0;
    // Five columns 1.25 apart, centred on x = 0, with each further row 1.6 behind: cat 7 is in
    // column 2 of row 1, at x = 0 and z = -1.6, with no turn.
    cat->SetLocalPose({static_cast<float>(i % 5) * 1.25f - 2.5f, 0.5f, -static_cast<float>(i / 5) * 1.6f},
                      maths::Yaw(static_cast<float>(i % 5) * -10.0f + 20.0f));
    // Otherwise OnUpdate would overwrite the pose just set.
    wander->SetEnabled(false);
  }
  wander->speed = 0.25f + 0.05f * static_cast<float>(i % 4);
  wander->phase = static_cast<float>(i) * 1.7f;
  wander->camera = camera;
  // Cats 2, 6, 10 and so on dash, while the speed trail below goes to 1, 5, 9, so no cat has both.
  if (o.hitEffects && i % 4 == 2) {
    // A dash that never ends: the record's skill stays on.
    cat->AddComponent<ShowcaseDash>()->record = cat->AddComponent<Infomation>();
    // Only the glow joins the list, so hiding the effects does not end the dash in the record.
    hitEffects->objects.push_back(BuildSkillGlow(cat));
  }
  if (i % 4 == 1) {
    GameObject* fx = cat->CreateChild("Speed");
    auto* e = fx->AddComponent<ParticleEffect>();
    e->kind = ParticleEffect::Kind::Speed;
    e->loop = true;
    e->color = {1, 1, 1, 1};
    e->particleCount = 14;
  }
  if (o.labels) AddNamePlate(labels, i, wander);
}

// A cat far above the arena, drawn only on its stand's view in the middle (the lobby's
// preview cat); shown with `stage`.
void BuildPreviewStand(Scene& scene, const ShowcaseOptions& o, GameObject* ui) {
  const auto& skins = BodySkinMaterials();
  GameObject* stand = scene.CreateRoot("PreviewStand");
  // High enough to keep this cat out of the arena camera's picture.
  stand->SetLocalPosition({0, 200, 0});
  BuildCatModel(stand->CreateChild("Cat"), skins.front());
  GameObject* room = ui->CreateChild("StandView");
  auto* light = room->CreateChild("Light")->AddComponent<Image>();
  light->stretch = true;
  light->sprite = {"fx_stage_light"};
  auto* view = room->CreateChild("Stage")->AddComponent<StageView>();
  view->stretch = true;
  view->stage = stand;
  // These points are small although the stand is 200 up: they are measured from the stand, not
  // from the world's origin.
  view->eye = {0.0f, 0.85f, 4.6f};
  view->lookAt = {0.0f, 0.1f, 0.0f};
  view->fieldOfView = 23.0f;
  view->floorMesh = PedestalMesh();
  view->floorMaterial = PedestalMaterial();
  view->shadowMesh = BlobShadowMesh();
  view->shadowMaterial = BlobShadowMaterial();
  view->floorPosition = {0.0f, -0.47f, 0.0f};
  view->floorScale = {0.74f, 0.4f, 0.74f};
  auto* place = room->AddComponent<UiPanel>();
  place->position = {0, -10};
  place->size = {230, 210};
  // The stand and its view are built whatever the option says and switched together, so neither is
  // shown without the other.
  stand->SetActive(o.stage);
  room->SetActive(o.stage);
}

// The bumps' flashes, the shaking view and a "+1", shown and hidden as one.
void BuildHitFlashes(Scene& scene, GameObject* cameraObject, GameObject* ui, ShowcaseHitEffects* hitEffects) {
  auto* shaking = cameraObject->AddComponent<ShowcaseShaking>();
  shaking->shake = cameraObject->AddComponent<CameraShake>();
  // This assignment replaces the list of behaviours, whereas the objects are appended, because the
  // cats' glows are already among them.
  hitEffects->behaviours = {shaking, shaking->shake};
  // One row per flash; the loop below turns each into an object of its own, with the size as its
  // scale and the seconds as the length of one round.
  const struct {
    ParticleEffect::Kind kind;
    Vec3 at;
    float size, seconds;
    Vec4 color;
    int count;
  } flashes[] = {{ParticleEffect::Kind::Ring, {-1.5f, 0.6f, 1.0f}, 1.2f, 0.35f, {1.0f, 0.78f, 0.3f, 1}, 28},
                 {ParticleEffect::Kind::Burst, {2.5f, 0.2f, 3.0f}, 1.6f, 0.8f, {1.0f, 0.5f, 0.4f, 1}, 22}};
  for (const auto& f : flashes) {
    GameObject* flash = scene.CreateRoot("Flash");
    hitEffects->objects.push_back(flash);
    flash->SetLocalPosition(f.at);
    flash->SetLocalScale(Vec3(f.size));
    auto* e = flash->AddComponent<ParticleEffect>();
    e->kind = f.kind;
    e->loop = true;
    e->onTop = true;
    e->duration = f.seconds;
    e->color = f.color;
    e->particleCount = f.count;
  }
  GameObject* plusOne = ui->CreateChild("PlusOne");
  hitEffects->objects.push_back(plusOne);
  auto* plus = plusOne->AddComponent<Text>();
  plus->text = "+1";
  plus->fontSize = 46;
  plus->bold = true;
  plus->size = {120, 60};
  plus->position = {0, 80};
  plus->color = {1.0f, 0.86f, 0.3f, 1.0f};
  plus->outlineColor = {0.16f, 0.08f, 0.02f, 0.95f};
}

// The in-match counters and the skill button.
void BuildShowcaseHud(GameObject* ui) {
  GameObject* top = ui->CreateChild("TopBar");
  auto* bar = top->AddComponent<Image>();
  bar->anchor = {0.5f, 1};
  // Anchor and pivot are both the middle of the top edge, so the bar hangs 12 units below the top
  // of the canvas.
  bar->pivot = {0.5f, 1};
  bar->position = {0, -12};
  bar->size = {300, 54};
  bar->cornerRadius = 27;
  bar->color = {1, 1, 1, 0.85f};
  GameObject* coin = top->CreateChild("Coin");
  auto* coinImage = coin->AddComponent<Image>();
  coinImage->sprite = {"icon_coin"};
  coinImage->anchor = {0, 0.5f};
  coinImage->position = {30, 0};
  coinImage->size = {44, 44};
  GameObject* count = top->CreateChild("Alive");
  auto* countText = count->AddComponent<Text>();
  countText->text = "13 alive";
  countText->fontSize = 26;
  countText->bold = true;
  countText->color = {0.3f, 0.25f, 0.4f, 1};
  countText->size = {200, 40};
  countText->position = {20, 0};

  GameObject* skill = ui->CreateChild("Skill");
  auto* skillButton = skill->AddComponent<Button>();
  skillButton->anchor = {1, 0};
  skillButton->position = {-90, 90};
  skillButton->size = {112, 112};
  // Fully transparent: the button gives the area to press, and its children draw what is seen.
  skillButton->color = {0, 0, 0, 0};
  auto* skillBg = skill->CreateChild("Bg")->AddComponent<Image>();
  skillBg->stretch = true;
  skillBg->sprite = {"ui_circle"};
  skillBg->color = {0.25f, 0.2f, 0.35f, 0.55f};
  auto* gauge = skill->CreateChild("Gauge")->AddComponent<Image>();
  gauge->stretch = true;
  gauge->sprite = {"ui_ring"};
  gauge->fillMethod = FillMethod::Radial360;
  // A fixed reading for the picture: 0.65 of the full turn, or 234 degrees.
  gauge->fillAmount = 0.65f;
  gauge->color = {1.0f, 0.8f, 0.3f, 1};
  auto* bolt = skill->CreateChild("Icon")->AddComponent<Image>();
  bolt->size = {64, 64};
  bolt->sprite = {"icon_skill"};
}

} // namespace

void BuildArtShowcase(Scene& scene, const ShowcaseOptions& o) {
  GameObject* cameraObject = BuildShowcaseCamera(scene, o);
  auto* camera = cameraObject->GetComponent<Camera>();
  BuildShowcaseGround(scene, o);

  // Added even when the hit effects are off, and before the cats, which append their glows to it.
  auto* hitEffects = cameraObject->AddComponent<ShowcaseHitEffects>();
  GameObject* ui = scene.CreateRoot("Canvas");
  ui->AddComponent<Canvas>();
  GameObject* labels = ui->CreateChild("Labels");
  // Stretched over the canvas, so the plates have the whole screen to move in.
  labels->AddComponent<UiPanel>()->stretch = true;

  for (int i = 0; i < o.cats; ++i) BuildShowcaseCat(scene, o, i, camera, labels, hitEffects);
  // This looping effect is built regardless of the options and is not in the hit effect lists, so
  // ShowHitEffects leaves it running.
  GameObject* hit = scene.CreateRoot("HitFx");
  hit->SetLocalPosition({1.5f, 0.6f, 0.5f});
  auto* fx = hit->AddComponent<ParticleEffect>();
  fx->kind = ParticleEffect::Kind::Hit;
  fx->loop = true;
  fx->color = {1.0f, 0.85f, 0.3f, 1};
  fx->particleCount = 18;

  BuildPreviewStand(scene, o, ui);
  if (o.hitEffects) BuildHitFlashes(scene, cameraObject, ui, hitEffects);
  if (o.hud) BuildShowcaseHud(ui);
}

} // namespace art
