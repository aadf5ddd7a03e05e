#include "content/GameScene.h"

#include "arena/GroundController.h"
#include "camera/CameraController.h"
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
#include "content/Synth.h"
#include "content/UiParts.h"
#include "hud/GenarateEnemyName.h"
#include "hud/ListName.h"
#include "hud/UIManager.h"
#include "match/AudioController.h"
#include "match/GameManager.h"
#include "match/SceneController.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shop/InitSkinComponent.h"
#include "shop/ShopScreenPrefab.h"

namespace {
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

void BuildEffects(GameObject& parent, const GameSceneConfig& config, GameManager& manager) {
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

GameObject* BuildCamera(GameObject& parent, const GameSceneConfig& config, GameObject& player,
                        GameObject& enemyParent) {
  GameObject* cameraObject = parent.CreateChild("Main Camera");
  cameraObject->SetLocalPosition(config.cameraStart);
  cameraObject->AddComponent<Camera>();
  auto* rig = cameraObject->AddComponent<CameraController>();
  rig->target = &player;
  rig->offset = config.cameraOffset;
  rig->enemyParent = &enemyParent;

  // Child 0: the lobby's preview stand; its child 0 the turning preview cat.
  GameObject* stand = cameraObject->CreateChild("PreviewStand");
  stand->SetLocalPosition(config.previewStandOffset);
  GameObject* preview = stand->CreateChild("PreviewModel");
  auto* body = preview->AddComponent<MeshRenderer>();
  body->mesh = meshes::Sphere();
  body->material = Palette::Get(config).bodies.front();
  AddSkinParts(*preview->CreateChild("Parts"));

  GameObject* view = cameraObject->CreateChild("CamView");
  view->SetLocalPosition(config.camViewOffset);
  rig->camView = view;
  return cameraObject;
}

void BuildAudio(GameObject& root, AudioController& audio) {
  audio.bgSource = root.CreateChild("Music")->AddComponent<AudioSource>();
  audio.oneHitSource = root.CreateChild("OneShots")->AddComponent<AudioSource>();
  audio.bgClip = {Synth::Music()};
  const auto& shots = Synth::OneShots();
  audio.oneHit.assign(shots.begin(), shots.end());
}

GameObject* BuildShop(GameObject& root, const GameSceneConfig& config, SceneController& controller) {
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
  shop.bodyMesh = meshes::Sphere();
  shop.partMeshes = {meshes::Cube(), meshes::Cube(), meshes::Cube()};
  shop.partScales = {Vec3(0.4f, 0.25f, 0.4f), Vec3(0.9f, 0.12f, 0.9f), Vec3(0.12f, 0.1f, 0.1f)};
  shop.onClose = [&controller] { controller.CloseShop(); };
  shop.onMoreCoin = [&controller] { controller.ShowDialogMoreCoin(); };
  GameObject* shopRoot = BuildShopScreen(&root, shop);

  // The reward dialog lives on the shop screen: the coin count-up it starts is the shop's routine.
  GameObject* canvas = shopRoot->FindInChildren("ShopCanvas");
  GameObject* dialog =
      ui::Panel(canvas ? *canvas : *shopRoot, "DialogMoreCoin", {0.5f, 0.5f}, {0, 0}, {420, 220});
  auto* card = dialog->AddComponent<Image>();
  card->cornerRadius = 24;
  card->color = {0.15f, 0.15f, 0.25f, 0.92f};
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

  GameObject* labels = managerObject->CreateChild("LabelCanvas");
  labels->AddComponent<Canvas>()->sortOrder = 0;
  GameObject* holder = labels->AddChild(MakeEnemyNameHolder());
  manager->enemyName = holder;
  manager->genarateEnemyName = holder->GetComponent<GenarateEnemyName>();

  GameObject* cameraObject = BuildCamera(*managerObject, config, *player, *enemyParent);
  controller->cameraObj = cameraObject;
  controller->CatPreview = cameraObject->GetChild(0)->GetChild(0)->GetComponent<MeshRenderer>();

  BuildGameHud(*root, config, *controller, *hud, *player);
  controller->shopController = BuildShop(*root, config, *controller);
}
