#include "content/GameScene.h"

#include "content/art/Accessories.h"
#include "content/art/CatModel.h"

#include "arena/GroundController.h"
#include "camera/CameraController.h"
#include "camera/CameraFraming.h"
#include "camera/CameraShake.h"
#include "combatants/CombatTypes.h"
#include "combatants/EnemyPool.h"
#include "combatants/PlayerMovement.h"
#include "combatants/TargetPoint.h"
#include "content/ArenaContent.h"
#include "content/CombatantPrefabs.h"
#include "content/FlagSet.h"
#include "content/GameHud.h"
#include "content/GameSceneConfig.h"
#include "content/LabelPrefab.h"
#include "content/Palette.h"
#include "content/SimpleMeshes.h"
#include "content/Stages.h"
#include "content/Synth.h"
#include "content/UiParts.h"
#include "hud/GenarateEnemyName.h"
#include "hud/ListName.h"
#include "hud/UIManager.h"
#include "match/AudioController.h"
#include "match/EffectPool.h"
#include "match/GameManager.h"
#include "match/HitFeedback.h"
#include "match/SceneController.h"
#include "match/ScreenAwake.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shop/InitSkinComponent.h"
#include "shop/ShopScreenPrefab.h"

namespace {
// The scene's parts are built by functions of their own (noinline): inlined, they make
// one giant that a wasm engine optimises whole once the build's loops have run hot.
void AddEffects(GameObject& holder, int count, ParticleEffect::Kind kind, bool pooledByActivity) {
  for (int i = 0; i < count; ++i) {
    GameObject* effect = holder.CreateChild("Effect" + std::to_string(i));
    auto* particles = effect->AddComponent<ParticleEffect>();
    particles->kind = kind;
    particles->hideWhenDone = pooledByActivity;
    // Death effects are taken by being inactive; the others are replayed where they are.
    if (pooledByActivity) effect->SetActive(false);
  }
}

[[gnu::noinline]] void BuildEffects(GameObject& parent, const GameSceneConfig& config, GameManager& manager) {
  GameObject* hit = parent.CreateChild("HitEffect");
  AddEffects(*hit, config.hitEffectCount, ParticleEffect::Kind::Hit, false);
  GameObject* speed = parent.CreateChild("SpeedUpEffect");
  AddEffects(*speed, config.speedEffectCount, ParticleEffect::Kind::Speed, false);
  GameObject* dead = parent.CreateChild("DeadEffect");
  AddEffects(*dead->CreateChild("Pool"), config.deadEffectCount, ParticleEffect::Kind::Splash, true);
  manager.hitEffect = hit;
  manager.speedUpEffect = speed;
  manager.deadEffect = dead;
}

// A pool of effects that only show something: left out of the seeded run's state.
EffectPool* AddPictureEffects(GameObject& parent, const char* name, int count, ParticleEffect::Kind kind,
                              float seconds, Vec4 color, int particles) {
  GameObject* holder = parent.CreateChild(name);
  holder->SetLayer(kViewLayer);
  for (int i = 0; i < count; ++i) {
    GameObject* effect = holder->CreateChild("Effect" + std::to_string(i));
    effect->SetLayer(kViewLayer);
    auto* effectParticles = effect->AddComponent<ParticleEffect>();
    effectParticles->kind = kind;
    effectParticles->duration = seconds;
    effectParticles->color = color;
    effectParticles->particleCount = particles;
    effectParticles->onTop = true; // the flash reads even where a cat stands in front of the contact
  }
  return holder->AddComponent<EffectPool>();
}

// The picture of the hits the player is in: the view's shake, the contact rings, the
// knock-off bursts.
[[gnu::noinline]] void BuildHitFeedback(GameObject& managerObject, const GameSceneConfig& config,
                                        GameObject& cameraObject, GameObject& player) {
  auto* feedback = managerObject.AddComponent<HitFeedback>();
  feedback->shake = cameraObject.AddComponent<CameraShake>();
  feedback->rings = AddPictureEffects(managerObject, "HitRings", config.hitRingCount,
                                      ParticleEffect::Kind::Ring, 0.4f, {1.0f, 0.55f, 0.12f, 1.0f}, 28);
  feedback->bursts = AddPictureEffects(managerObject, "KnockOffBursts", config.knockOffBurstCount,
                                       ParticleEffect::Kind::Burst, 0.8f, {1.0f, 0.5f, 0.4f, 1.0f}, 22);
  feedback->player = &player;
}

[[gnu::noinline]] GameObject* BuildCamera(GameObject& parent, const GameSceneConfig& config,
                                          GameObject& player, GameObject& enemyParent,
                                          MeshRenderer*& previewBody) {
  GameObject* cameraObject = parent.CreateChild("Main Camera");
  cameraObject->SetLocalPosition(config.cameraStart);
  // The void around the platform shows a sea of clouds far below.
  cameraObject->AddComponent<Camera>()->cloudSea = true;
  auto* rig = cameraObject->AddComponent<CameraController>();
  rig->target = &player;
  rig->offset = config.cameraOffset;
  rig->enemyParent = &enemyParent;

  // Child 0: the lobby's preview stand; its child 0 the preview cat, which the rig
  // turns about its own z axis. That axis points up here, so the cat spins in place;
  // its parts (child 0) and its body (child 1) are stood back upright.
  GameObject* stand = cameraObject->CreateChild("PreviewStand");
  stand->SetLocalPosition(config.previewStandOffset);
  stand->SetLocalScale(Vec3(config.previewScale));
  GameObject* preview = stand->CreateChild("PreviewModel");
  const Quat zUp = glm::angleAxis(-90.0f * maths::kDeg2Rad, maths::kRight);
  // Undoes zUp and turns the cat's face (+z) toward the camera.
  const Quat upright = glm::inverse(zUp) * maths::Yaw(180.0f);
  preview->SetLocalRotation(zUp);
  GameObject* parts = preview->CreateChild("Parts");
  parts->SetLocalRotation(upright);
  AddSkinParts(*parts);
  GameObject* cat = preview->CreateChild("Cat");
  cat->SetLocalRotation(upright);
  previewBody = art::BuildCatModel(cat, Palette::Get(config).bodies.front());

  GameObject* view = cameraObject->CreateChild("CamView");
  view->SetLocalPosition(config.camViewOffset);
  rig->camView = view;
  return cameraObject;
}

[[gnu::noinline]] void BuildAudio(GameObject& root, AudioController& audio) {
  audio.bgSource = root.CreateChild("Music")->AddComponent<AudioSource>();
  audio.oneHitSource = root.CreateChild("OneShots")->AddComponent<AudioSource>();
  audio.bgClip = {Synth::Music()};
  const auto& shots = Synth::OneShots();
  audio.oneHit.assign(shots.begin(), shots.end());
}

[[gnu::noinline]] GameObject* BuildShop(GameObject& root, const GameSceneConfig& config,
                                        SceneController& controller) {
  const Palette& palette = Palette::Get(config);
  ShopConfig shop;
  const char* iconNames[3] = {"icon_hat_", "icon_scarf_", "icon_nose_"};
  for (size_t s = 0; s < 3; ++s) {
    for (size_t k = 0; k < config.prices[s].size(); ++k) {
      shop.icons[s].push_back(Sprite{iconNames[s] + std::to_string(k)});
      shop.prices[s].push_back(config.prices[s][k]);
    }
  }
  shop.bodyLooks = palette.bodies;
  // The cat stands in the left half, beside the item panel, turned three-quarters
  // toward the camera. The camera looks back along -z, so its right is the world's
  // -x: aiming at a point on that side puts the cat left of the picture's centre.
  // (RenderShop's picture test holds it there.)
  shop.cameraLookAt = Vec3(-0.95f, 0.35f, 0.0f);
  shop.stageYaw = 40.0f;
  shop.buildBody = [&palette](GameObject* parent) {
    return art::BuildCatModel(parent, palette.bodies.front());
  };
  // Accessories are modelled in the cat's frame: the parts sit at the cat's origin.
  for (int slot = 0; slot < 3; ++slot) {
    shop.partMeshes[static_cast<size_t>(slot)] = art::AccessoryMesh(slot, 0);
    shop.partPositions[static_cast<size_t>(slot)] = Vec3(0.0f);
    shop.partScales[static_cast<size_t>(slot)] = Vec3(1.0f);
  }
  shop.onClose = [&controller] { controller.CloseShop(); };
  shop.onMoreCoin = [&controller] { controller.ShowDialogMoreCoin(); };
  GameObject* shopRoot = BuildShopScreen(&root, shop);
  BuildShopStageView(*shopRoot); // under the reward dialog, which comes next

  // The reward dialog lives on the shop screen: the coin count-up it starts is the shop's routine.
  GameObject* canvas = shopRoot->FindInChildren("ShopCanvas");
  GameObject* dialog =
      ui::Panel(canvas ? *canvas : *shopRoot, "DialogMoreCoin", {0.5f, 0.5f}, {0, 0}, {420, 220});
  auto* card = dialog->AddComponent<Image>();
  card->cornerRadius = 24;
  card->color = {0.15f, 0.15f, 0.25f, 0.92f};
  card->raycastTarget = true; // a tap on the card reaches no shop item under it
  ui::Label(*dialog, "Text", "Get free coins?", {0.5f, 1.0f}, {0, -50}, {360, 44}, 30);
  ui::Press(*dialog, "BtnConfirm", "YES", {0.5f, 0.0f}, {-80, 50}, {130, 56},
            [&controller] { controller.ShowReward(); });
  ui::Press(*dialog, "BtnCancel", "NO", {0.5f, 0.0f}, {80, 50}, {130, 56},
            [&controller] { controller.CancelReward(); });
  dialog->SetActive(false);
  controller.dialogMoreCoin = dialog;
  return shopRoot;
}
} // namespace

void BuildGameScene(Scene& scene) {
  const GameSceneConfig config;
  const Palette& palette = Palette::Get(config);

  GameObject* root = scene.CreateRoot("SceneController");
  auto* controller = root->AddComponent<SceneController>();
  auto* hud = root->AddComponent<UIManager>();
  auto* audio = root->AddComponent<AudioController>();
  root->AddComponent<ScreenAwake>();
  auto* skins = root->AddComponent<InitSkinComponent>();
  skins->HatMat = palette.hats;
  skins->ScrafMat = palette.scarves;
  skins->NoseMat = palette.noses;
  BuildAudio(*root, *audio);

  // Installed first: every flag lookup of the scene reads this set.
  AddCountryFlags(*root->CreateChild("CountryFlags"));

  GameObject* managerObject = root->CreateChild("GameManager");
  auto* manager = managerObject->AddComponent<GameManager>();
  auto* ground = managerObject->AddComponent<GroundController>();
  managerObject->AddComponent<ListName>();
  manager->CatMat = palette.bodies;
  manager->MatMap = palette.floors;

  GameObject* poolObject = managerObject->CreateChild("EnemyPool");
  poolObject->AddComponent<EnemyPool>()->enemyTemplate = [config] { return MakeBot(config); };
  GameObject* enemyParent = managerObject->CreateChild("EnemyParent");
  manager->enemyParent = enemyParent;

  ArenaParts arena = BuildArena(*managerObject, config);
  ground->MapGround = arena.mapGround;
  ground->Map = arena.maps;
  ground->AllPoint = arena.allPoint;
  ground->point = arena.point;
  ground->navSurface = arena.navSurface;
  ground->sceneController = controller;
  arena.targetPoint->sceneController = controller;
  manager->targetPoint = arena.targetPoint;

  GameObject* player = managerObject->AddChild(MakePlayer(config));
  manager->Player = player;
  controller->Player = player;

  BuildEffects(*managerObject, config, *manager);

  MeshRenderer* previewBody = nullptr;
  GameObject* cameraObject = BuildCamera(*managerObject, config, *player, *enemyParent, previewBody);
  controller->cameraObj = cameraObject;
  controller->CatPreview = previewBody;
  BuildHitFeedback(*managerObject, config, *cameraObject, *player);

  // The bots' labels belong to the main camera's view: they go away with it (the
  // shop switches to its own camera).
  GameObject* labels = cameraObject->CreateChild("LabelCanvas");
  labels->AddComponent<Canvas>()->sortOrder = 0;
  GameObject* holder = labels->AddChild(MakeEnemyNameHolder());
  manager->enemyName = holder;
  manager->genarateEnemyName = holder->GetComponent<GenarateEnemyName>();

  GameObject* canvas = BuildGameHud(*root, config, *controller, *hud, *player);
  controller->shopController = BuildShop(*root, config, *controller);

  // What frames the cats: the preview cat's stand above the carousel, the room the
  // win's close-up fills, the picture's look at the window's shape, the confetti.
  GameObject* stand = cameraObject->GetChild(0);
  BuildPreviewStandView(*controller->ChooseSkin, *stand, *stand->GetChild(0),
                        {hud->inputName, hud->inputNameEnd});
  GameObject* replay = canvas->FindInChildren("BtnReplay");
  auto* framing = cameraObject->AddComponent<CameraFraming>();
  if (replay) framing->closeUpFrame = BuildCloseUpFrame(*controller->UiGameEnd, *hud->inputNameEnd, *replay);
  GameObject* plate = canvas->FindInChildren("PlayerName");
  GameObject* plateBody = plate && plate->childCount() > 0 ? plate->GetChild(0) : nullptr;
  BuildWinCelebration(*controller->UiGameEnd, *player, player->GetChild(4),
                      plateBody ? plateBody->GetComponent<UiElement>() : nullptr);
}
