#include "content/CombatantPrefabs.h"

#include "combatants/EnemyMovement.h"
#include "combatants/PlayerMovement.h"
#include "content/Palette.h"
#include "content/SimpleMeshes.h"
#include "match/Infomation.h"
#include "platform/navmesh.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace {
MeshRenderer* AddRenderer(GameObject& object, const std::shared_ptr<Mesh>& mesh,
                          const std::shared_ptr<Material>& material) {
  auto* renderer = object.AddComponent<MeshRenderer>();
  renderer->mesh = mesh;
  renderer->material = material;
  return renderer;
}

void AddBody(GameObject& object, const GameSceneConfig& config) {
  object.SetLayer(config.combatantLayer);
  object.AddComponent<SphereCollider>()->radius = config.combatantRadius;
  auto* body = object.AddComponent<Rigidbody>();
  body->mass = config.combatantMass;
  body->freezeRotation = true; // the controllers set the heading
}

GameObject* AddFunnyEffects(GameObject& object, const GameSceneConfig& config) {
  GameObject* holder = object.CreateChild("FunnyEffect");
  for (int i = 0; i < config.funnyEffectCount; ++i) {
    GameObject* effect = holder->CreateChild("Celebration" + std::to_string(i));
    auto* particles = effect->AddComponent<ParticleEffect>();
    particles->kind = ParticleEffect::Kind::Confetti;
    particles->hideWhenDone = true;
    particles->duration = 1.0f;
    effect->SetLocalPosition(Vec3(0.0f, 0.6f, 0.0f));
    effect->SetActive(false);
  }
  return holder;
}

GameObject* AddModel(GameObject& object, const GameSceneConfig& config) {
  GameObject* model = object.CreateChild("Model");
  AddRenderer(*model, meshes::Sphere(), Palette::Get(config).bodies.front());
  return model;
}
} // namespace

void AddSkinParts(GameObject& holder) {
  struct Part {
    const char* name;
    Vec3 position, scale;
  };
  const Part parts[3] = {{"Hat", {0.0f, 0.5f, 0.0f}, {0.4f, 0.25f, 0.4f}},
                         {"Scarf", {0.0f, -0.1f, 0.0f}, {0.9f, 0.12f, 0.9f}},
                         {"Nose", {0.0f, 0.05f, 0.5f}, {0.12f, 0.1f, 0.1f}}};
  for (const Part& p : parts) {
    GameObject* part = holder.CreateChild(p.name);
    part->SetLocalPosition(p.position);
    part->SetLocalScale(p.scale);
    auto* renderer = part->AddComponent<MeshRenderer>();
    renderer->mesh = meshes::Cube();
    part->SetActive(false);
  }
}

std::unique_ptr<GameObject> MakeBot(const GameSceneConfig& config) {
  auto bot = std::make_unique<GameObject>("Enemy");
  bot->SetTag("Enemy");
  AddBody(*bot, config);
  GameObject* model = AddModel(*bot, config);
  GameObject* accessories = model->CreateChild("Accessories");
  AddSkinParts(*accessories);
  GameObject* effects = AddFunnyEffects(*bot, config);
  bot->CreateChild("LabelAnchor")->SetLocalPosition(Vec3(0.0f, config.labelAnchorHeight, 0.0f));

  // A path planner only: the bot's brain steers the body itself.
  auto* agent = bot->AddComponent<NavMeshAgent>();
  agent->radius = config.combatantRadius;
  agent->updatePosition = false;
  bot->AddComponent<Infomation>()->funnyEffect = effects;
  bot->AddComponent<EnemyMovement>()->enemyMesh = model->GetComponent<MeshRenderer>();
  return bot;
}

std::unique_ptr<GameObject> MakePlayer(const GameSceneConfig& config) {
  auto player = std::make_unique<GameObject>("Player");
  player->SetTag("ballPlayer");
  player->SetLocalPosition(config.playerStart);
  AddBody(*player, config);
  GameObject* model = AddModel(*player, config);
  GameObject* effects = AddFunnyEffects(*player, config);
  GameObject* skin = player->CreateChild("Skin");
  AddSkinParts(*skin->CreateChild("Parts"));
  player->CreateChild("LabelAnchor")->SetLocalPosition(Vec3(0.0f, config.labelAnchorHeight, 0.0f));
  GameObject* crown = player->CreateChild("Crown");
  crown->SetLocalPosition(Vec3(0.0f, 0.85f, 0.0f));
  crown->SetLocalScale(Vec3(0.35f, 0.2f, 0.35f));
  auto* crownRenderer = crown->AddComponent<MeshRenderer>();
  crownRenderer->mesh = meshes::Cube();
  crownRenderer->material = Palette::Get(config).crown;
  crown->SetActive(false);

  player->AddComponent<Infomation>()->funnyEffect = effects;
  auto* movement = player->AddComponent<PlayerMovement>();
  movement->catMesh = model->GetComponent<MeshRenderer>();
  movement->ballModel = model;
  movement->crown = crown;
  return player;
}
