#include "content/CombatantPrefabs.h"

#include "combatants/BumpFeedback.h"
#include "combatants/CombatTypes.h"
#include "combatants/EnemyMovement.h"
#include "combatants/KnockOffFeedback.h"
#include "combatants/PlayerMovement.h"
#include "content/Palette.h"
#include "content/SimpleMeshes.h"
#include "content/art/Accessories.h"
#include "content/art/CatModel.h"
#include "content/art/Crown.h"
#include "content/art/Markers.h"
#include "match/Infomation.h"
#include "platform/navmesh.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace {
void AddBody(GameObject& object, const GameSceneConfig& config) {
  object.SetLayer(arena::kLayerCombatant);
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

// The model's child 0 is the accessory holder (made by the caller first); the cat's
// body and face come after it.
GameObject* AddModel(GameObject& object) { return object.CreateChild("Model"); }

MeshRenderer* AddCat(GameObject& model, const GameSceneConfig& config) {
  return art::BuildCatModel(&model, Palette::Get(config).bodies.front());
}
} // namespace

void AddSkinParts(GameObject& holder) {
  struct Part {
    const char* name;
    Vec3 position, scale;
  };
  // Accessory meshes are modelled in the cat's own frame: the parts sit at the origin.
  const char* names[art::kAccessorySlots] = {"Hat", "Scarf", "Nose"};
  for (int slot = 0; slot < art::kAccessorySlots; ++slot) {
    GameObject* part = holder.CreateChild(names[slot]);
    auto* renderer = part->AddComponent<MeshRenderer>();
    renderer->mesh = art::AccessoryMesh(slot, 0);
    renderer->material = art::AccessoryMaterial(slot, 0);
    part->SetActive(false);
  }
}

std::unique_ptr<GameObject> MakeBot(const GameSceneConfig& config) {
  auto bot = std::make_unique<GameObject>("Enemy");
  bot->SetTag(arena::kTagEnemy);
  AddBody(*bot, config);
  GameObject* model = AddModel(*bot);
  AddSkinParts(*model->CreateChild("Accessories"));
  MeshRenderer* body = AddCat(*model, config);
  GameObject* effects = AddFunnyEffects(*bot, config);
  bot->CreateChild("LabelAnchor")->SetLocalPosition(Vec3(0.0f, config.labelAnchorHeight, 0.0f));
  art::BuildSkillGlow(bot.get()); // child 3, after the children the game reaches by index

  // A path planner only: the bot's brain steers the body itself.
  auto* agent = bot->AddComponent<NavMeshAgent>();
  agent->radius = config.combatantRadius;
  agent->updatePosition = false;
  bot->AddComponent<Infomation>()->funnyEffect = effects;
  bot->AddComponent<EnemyMovement>()->enemyMesh = body;
  bot->AddComponent<KnockOffFeedback>();
  return bot;
}

// A function of its own in every build (noinline: see the scene's parts in GameScene.cpp).
[[gnu::noinline]] std::unique_ptr<GameObject> MakePlayer(const GameSceneConfig& config) {
  auto player = std::make_unique<GameObject>("Player");
  player->SetTag(arena::kTagPlayer);
  player->SetLocalPosition(config.playerStart);
  AddBody(*player, config);
  GameObject* model = AddModel(*player);
  MeshRenderer* body = AddCat(*model, config);
  GameObject* effects = AddFunnyEffects(*player, config);
  GameObject* skin = player->CreateChild("Skin");
  AddSkinParts(*skin->CreateChild("Parts"));
  player->CreateChild("LabelAnchor")->SetLocalPosition(Vec3(0.0f, config.labelAnchorHeight, 0.0f));
  GameObject* crown = art::BuildCrown(player.get()); // child 4: the win decoration
  crown->SetLocalPosition(Vec3(0.0f, 0.5f, 0.0f));
  crown->SetActive(false);
  // Children 5 and 6 come after every child the game reaches by index. The player is
  // shown only in matches, and the ring with it.
  art::BuildFloorRing(player.get());
  art::BuildSkillGlow(player.get());

  player->AddComponent<Infomation>()->funnyEffect = effects;
  auto* movement = player->AddComponent<PlayerMovement>();
  movement->catMesh = body;
  movement->ballModel = model;
  movement->crown = crown;
  player->AddComponent<BumpFeedback>();
  return player;
}
