/*
 * Runs the game scene from the lobby's demo fight through a match to the end screen, with the
 * shop, settings and skin carousel beside it. OnStart begins with a demo, or goes to Play when
 * isReset is set; Play shows the guide until its key is stored, and otherwise starts the match.
 * During a match OnUpdate charges the skill and looks for a win, while GameOver ends a lost one.
 * The flags isDemo, isPLay, isWin and isGameOver decide which of these steps act. Playing again
 * reloads the scene, so choices that must last go through the store.
 */
#include "match/SceneController.h"

#include "arena/GroundController.h"
#include "camera/CameraController.h"
#include "combatants/ConfigEnemy.h"
#include "combatants/EnemyPool.h"
#include "combatants/TargetPoint.h"
#include "hud/PlayerName.h"
#include "hud/UIManager.h"
#include "match/AudioController.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneIndexes.h"
#include "match/SettingsKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "promo/AdsManager.h"
#include "promo/RateMeNow.h"
#include "promo/StreamVideo.h"
#include "shop/InitSkinComponent.h"

namespace {
// Gives null for a null parent or an index past the last child, so lookups can be nested and
// passed to Show without checks in between.
GameObject* Child(GameObject* o, int i) { return o && i < o->childCount() ? o->GetChild(i) : nullptr; }
void Show(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}
// A missing object or component is logged and gives null; the code that uses these links tests
// them before each call.
template <class T> T* FindOn(Engine& engine, std::string_view name, std::string_view what) {
  GameObject* o = engine.scenes().FindObject(name);
  T* t = o ? o->GetComponent<T>() : nullptr;
  if (!t) spdlog::warn("scene controller: no {} on an object named '{}'", what, name);
  return t;
}
} // namespace

// ------------------------------------------------------------------ creation

void SceneController::OnCreate() {
  gameManager = gameObject().GetComponentInChildren<GameManager>(true);
  groundController = gameObject().GetComponentInChildren<GroundController>(true);
  cameraController = gameObject().GetComponentInChildren<CameraController>(true);
  playerInfor = Player ? Player->GetComponent<Infomation>() : nullptr;
  playerBody_ = Player ? Player->GetComponent<Rigidbody>() : nullptr;
  uiManager = GetComponent<UIManager>();
  audioController = GetComponent<AudioController>();
  initSkinComponent = GetComponent<InitSkinComponent>();
  previewStand_ = Child(cameraObj, 0);
  playerName_ = gameObject().GetComponentInChildren<PlayerName>(true);
  shop_ = shopController ? shopController->GetComponent<ShopController>() : nullptr;

  Show(shopController, false);
  // With true, these two calls only draw the icons for the current mute flags and toggle nothing.
  MusicController(true);
  SoundController(true);
  Show(UiGamePlay, false);
  Show(UiGameEnd, false);
  Show(Child(Child(UiButton, 0), 1), false);

  Engine& e = engine();
  ads = FindOn<AdsManager>(e, "AdsManager", "AdsManager");
  ratenow = FindOn<RateMeNow>(e, "RateMeNow", "RateMeNow");
  streamVideo = FindOn<StreamVideo>(e, "StreamPrefab", "StreamVideo");
  configEnemy = FindOn<ConfigEnemy>(e, "AdsManager", "ConfigEnemy");

  Show(ChooseSkin, true);
  // The stored index is read first: ShowBodySkin brings it into range, and UpdateNumOfSkin below
  // prints the corrected value.
  indexSkinPlayer = e.store().GetInt(key_skin_player);
  ShowBodySkin();
  // LoadSkin asks this component for the worn materials, so its lists are initialised beforehand.
  if (initSkinComponent) initSkinComponent->InitListMaterial();
  LoadSkin();
  UpdateNumOfSkin();
}

void SceneController::OnStart() {
  DetectError();
  if (isReset) {
    Play();
  } else {
    DemoMap();
  }
}

void SceneController::ShowBodySkin() {
  if (!gameManager || !CatPreview || gameManager->CatMat.empty()) return;
  const int count = static_cast<int>(gameManager->CatMat.size());
  // Only the carousel writes the index, inside the range; anything else is stale data.
  if (indexSkinPlayer < 0 || indexSkinPlayer >= count) {
    spdlog::warn("scene controller: stored body skin {} out of range [0, {}); using 0", indexSkinPlayer,
                 count);
    // Corrected in memory only; the store gets the new value at the next match start or PlayAgain.
    indexSkinPlayer = 0;
  }
  CatPreview->material = gameManager->CatMat[static_cast<size_t>(indexSkinPlayer)];
}

// ------------------------------------------------------------------ fights

int SceneController::NumOfEnemy() {
  const ConfigEnemy* config = configEnemy.get();
  const int low = config ? config->min_enemy : 12;
  const int high = config ? config->max_e : 13;
  // The upper bound is left out, as where Range picks a list index, so without a config the count
  // is 12.
  num = engine().random().Range(low, high);
  return num;
}

void SceneController::DemoMap() {
  num = NumOfEnemy();
  isDemo = true;
  Show(Player, false);
  Show(CanvasMove, false);
  Show(Child(UiButton, 1), false);
  if (groundController) groundController->GetRandomMap(num);
  if (gameManager) {
    if (gameManager->targetPoint) gameManager->targetPoint->SetDefaultTargetAndGoTarget();
    gameManager->getEnemy(num);
    if (auto* ground = gameManager->GetComponent<GroundController>()) ground->ActiveScale();
  }
  // isDemo has to be set by now, because the loop tests it before its first wait.
  StartRoutine(GenForeverDemo(5.0f));
  if (cameraController) cameraController->ChangeDemoTarget();
}

// Looks every t seconds whether at most one bot is left, and if so clears the pool and sets up a
// new floor and a new group. The isDemo test is made only between rounds; a loop in the middle of
// its wait is ended by StopAllRoutines in MatchStartSequence.
RoutineFrame SceneController::GenForeverDemo(float t) {
  while (isDemo) {
    co_await WaitSeconds{t};
    if (!gameManager || !gameManager->enemyPool) continue;
    if (gameManager->enemyPool->listUsed.size() > 1) continue;
    num = NumOfEnemy();
    gameManager->KillAllEnemy();
    if (groundController) groundController->GetRandomMap(num);
    if (gameManager->targetPoint) gameManager->targetPoint->SetDefaultTargetAndGoTarget();
    gameManager->getEnemy(num);
    if (auto* ground = gameManager->GetComponent<GroundController>()) ground->ActiveScale();
    engine().scenes().UnloadUnusedAssets();
  }
}

void SceneController::Play() {
  Store& store = engine().store();
  // Without the stored key the guide is shown and no match starts; CloseGuide stores the key and
  // starts it.
  if (!store.HasKey(SettingsKeys::kGuide)) {
    Show(guideCanvas, true);
    Show(UIStartGame, false);
    Show(UiGameEnd, false);
    Show(previewStand_, false);
    Show(ChooseSkin, false);
    Show(CanvasMove, true);
    Show(Child(UiButton, 0), false);
    Show(Child(UiButton, 1), true);
    // Shows the skill as ready in the guide. The per-frame cooldown does not redraw the gauge
    // while isPLay is false.
    if (uiManager) uiManager->UpdateTimeActiveSkill(100);
    ForgetBackPress();
    return;
  }
  ShowLobbyLayout();
  MatchStartSequence();
}

void SceneController::CloseGuide() {
  engine().store().SetString(SettingsKeys::kGuide, SettingsKeys::kGuideSeen);
  ShowLobbyLayout();
  // The gauge shown full in the guide is emptied, so the first skill of the match has to be
  // charged.
  waitTimeSkillActive = 0;
  if (uiManager) uiManager->UpdateTimeActiveSkill(0);
  MatchStartSequence();
}

// Gives both ways into a match the same starting layout, whatever the guide or end screen left
// visible. MatchStartSequence follows and hides the parts a match does not show.
void SceneController::ShowLobbyLayout() {
  Show(guideCanvas, false);
  Show(UIStartGame, true);
  Show(UiGameEnd, false);
  Show(UiButton, true);
  Show(previewStand_, true);
  Show(ChooseSkin, true);
  Show(CanvasMove, false);
  Show(Child(UiButton, 0), true);
  Show(Child(UiButton, 1), false);
}

void SceneController::MatchStartSequence() {
  isSetting = false;
  ForgetBackPress();
  if (Player) Player->SetLocalEulerAngles(Vec3(0.0f));
  num = NumOfEnemy();
  Show(previewStand_, false);
  if (audioController) audioController->PlayMusicBackground();
  // Ends the demo loop before the pool is cleared, so it cannot place bots into the match. It must
  // also stay ahead of the StartRoutine call below, which it would otherwise cancel.
  StopAllRoutines();
  if (gameManager) gameManager->KillAllEnemy();
  if (groundController) groundController->GetRandomMap(num);
  if (gameManager) {
    if (gameManager->targetPoint) gameManager->targetPoint->SetDefaultTargetAndGoTarget();
    gameManager->getEnemy(num);
  }
  Show(Child(UiButton, 0), false);
  Show(Child(UiButton, 1), true);
  Show(CanvasMove, true);
  isWin = false;
  isGameOver = false;
  isDemo = false;
  // DetectWin takes an active player and an empty enemyParent as a win, so the bots have to be
  // placed before the next update.
  Show(Player, true);
  Show(UIStartGame, false);
  // Undoes the freeze that DetectWin puts on the winner's body.
  SetPlayerKinematic(false);
  StartRoutine(AllowEnemyMove(1.0f));
  engine().scenes().UnloadUnusedAssets();
  Show(Child(Player, 4), false);
  // Makes a later OnStart that finds it set go to Play instead of the demo.
  isReset = true;
  Show(UiGamePlay, true);
  if (uiManager) uiManager->UpdateCoundKill(0);
  Show(ChooseSkin, false);
  if (playerName_) playerName_->UpdateName();
  // The carousel changes the index in memory only. This write keeps the choice, and
  // GameManager::GetPlayerSkin reads it from the store.
  engine().store().SetInt(key_skin_player, indexSkinPlayer);
  if (auto* video = streamVideo.get()) video->StopVideo();
}

RoutineFrame SceneController::AllowEnemyMove(float time) {
  // The demo calls ActiveScale at once; a match holds it back for this wait.
  co_await WaitSeconds{time};
  if (gameManager)
    if (auto* ground = gameManager->GetComponent<GroundController>()) ground->ActiveScale();
  isPLay = !isPLay;
}

// ------------------------------------------------------------------ per frame

void SceneController::OnUpdate() {
  if (isGameOver || isDemo) QuitGame();
  CountTimeToActiveSkill();
  DetectWin();
}

void SceneController::QuitGame() {
  Engine& e = engine();
  // The window is counted down before the press is read, so a press in the frame where it runs out
  // counts as a first press and shows the toast again.
  delayShowMss -= e.time().deltaTime();
  if (delayShowMss < 0) quitBool = false;
  if (!e.input().backPressed()) return;
  if (quitBool) {
    e.Quit();
    spdlog::info("App quit");
    return;
  }
  e.device().ShowToast(kQuitToast);
  quitBool = true;
  // Seconds, whatever the name suggests: deltaTime is taken off it.
  delayShowMss = 2.0f;
}

// A back press asked about on one screen must not count as the first press of the
// next one: its two-second window only runs while a screen that asks is shown.
void SceneController::ForgetBackPress() {
  quitBool = false;
  delayShowMss = 2.0f;
}

void SceneController::CountTimeToActiveSkill() {
  if (!isPLay || isGameOver || isWin) return;
  waitTimeSkillActive += engine().time().deltaTime();
  if (waitTimeSkillActive >= maxTimeWaitActiveSkill) {
    // Held at the maximum, so the gauge stays at 100 however long the skill goes unused.
    waitTimeSkillActive = maxTimeWaitActiveSkill;
    blockActiveSkill = false;
  } else {
    blockActiveSkill = true;
  }
  // Turns seconds into a percentage: with a maximum of 4 seconds, 1 second waited would show 25.
  if (uiManager) uiManager->UpdateTimeActiveSkill(waitTimeSkillActive * (100.0f / maxTimeWaitActiveSkill));
}

void SceneController::ActiveSkill() {
  if (blockActiveSkill || !isPLay) return;
  if (playerInfor) playerInfor->SkillActive();
  // Starts the next charge from zero; the gauge follows at the next CountTimeToActiveSkill.
  waitTimeSkillActive = 0;
  blockActiveSkill = true; // a second tap in this frame is no second use
  if (audioController) audioController->PlayOneHit(AudioController::kSoundSkill, false);
}

void SceneController::DetectWin() {
  // A lost match stays lost: the player falls on for a while after the loss, and the
  // last bot may reach the kill floor meanwhile.
  if (!Player || !Player->activeInHierarchy() || isWin || isGameOver) return;
  // Bots in play are children of enemyParent, so the match is won when none is left there.
  if (!gameManager || !gameManager->enemyParent || gameManager->enemyParent->childCount() != 0) return;
  // Physics no longer moves the winner, who could otherwise still slide or fall behind the end
  // screen.
  SetPlayerKinematic(true);
  // WinCelebration on the end screen plays only while this is set. It also makes a later GameOver
  // return at once, so the match is not ended twice.
  isWin = true;
  if (audioController) {
    audioController->StopBgMusic();
    audioController->PlayOneHit(AudioController::kSoundWin, false);
  }
  Show(Child(Player, 4), true);
  Show(UiGameEnd, true);
  Show(CanvasMove, false);
  Show(UiGamePlay, false);
  Player->SetLocalEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
  ShowEndButtons();
  // Place 1 brings the win bonus in UIManager::Reward: with 5 kills, 2 * 5 + 15 = 25 coins.
  if (uiManager) uiManager->UpdateUiGameEnd(1, playerInfor ? playerInfor->countKill : 0);
  if (auto* video = streamVideo.get()) video->PlayVideoOnReady();
  if (auto* rate = ratenow.get()) rate->ActiveRate();
}

// The out-of-match group has two sets of buttons: child 0, hidden here, and child 1, which
// OnCreate hides and an ended match shows.
void SceneController::ShowEndButtons() {
  GameObject* outOfMatch = Child(UiButton, 0);
  Show(outOfMatch, true);
  Show(Child(outOfMatch, 1), true);
  Show(Child(outOfMatch, 0), false);
  Show(Child(UiButton, 1), false);
}

void SceneController::GameOver() {
  if (isGameOver || isWin) return; // one end per match, paid once
  isGameOver = true;
  // QuitGame listens again once isGameOver is set, so it must start without a press left over from
  // the lobby.
  ForgetBackPress();
  if (audioController) {
    audioController->StopBgMusic();
    // With true, the loss sound is dropped when another one-shot is still playing.
    audioController->PlayOneHit(AudioController::kSoundLose, true);
  }
  engine().device().Vibrate(Device::kLossVibrationMs);
  Show(UiGameEnd, true);
  Show(CanvasMove, false);
  ShowEndButtons();
  // The place is the number of bots still in play plus one: with 3 left the player came fourth.
  const int left =
      gameManager && gameManager->enemyPool ? static_cast<int>(gameManager->enemyPool->listUsed.size()) : 0;
  if (uiManager) uiManager->UpdateUiGameEnd(left + 1, playerInfor ? playerInfor->countKill : 0);
  Show(UiGamePlay, false);
  Show(ChooseSkin, true);
  Show(previewStand_, true);
  if (auto* video = streamVideo.get()) video->PlayVideoOnReady();
}

void SceneController::SetPlayerKinematic(bool kinematic) {
  if (playerBody_) playerBody_->SetKinematic(kinematic);
}

// ------------------------------------------------------------------ scene reloads

void SceneController::ReloadGameScene() {
  SceneManager& scenes = engine().scenes();
  scenes.UnloadSceneAsync(kGameScene);
  // Additive loading leaves the other loaded scenes in place; only the game scene is replaced.
  scenes.LoadScene(kGameScene, LoadSceneMode::Additive);
}

void SceneController::PlayAgain() {
  // The reloaded scene reads the index from the store in OnCreate, so the choice is written before
  // the reload.
  engine().store().SetInt(key_skin_player, indexSkinPlayer);
  ReloadGameScene();
}

void SceneController::LoadScene() { ReloadGameScene(); }

void SceneController::ActiveAds() { ReloadGameScene(); }

void SceneController::DetectError() {
  SceneManager& scenes = engine().scenes();
  // More than two scenes means that loads have piled up; loading the bootstrap scene as Single
  // replaces them all.
  if (scenes.sceneCount() <= 2) return;
  scenes.LoadScene(kBootstrapScene, LoadSceneMode::Single);
  spdlog::error("error");
}

// ------------------------------------------------------------------ lobby

void SceneController::UpdateNumOfSkin() {
  GameObject* counter = Child(ChooseSkin, 2);
  Text* text = counter ? counter->GetComponent<Text>() : nullptr;
  if (!text || !gameManager) return;
  // Indices start at 0 and the counter at 1: index 0 of 12 skins reads "1/12".
  text->text = std::to_string(indexSkinPlayer + 1) + "/" + std::to_string(gameManager->CatMat.size());
}

void SceneController::NextSkin() {
  if (!gameManager || gameManager->CatMat.empty()) return;
  const int count = static_cast<int>(gameManager->CatMat.size());
  // Wraps past the end: with 12 skins, 11 is followed by 0.
  indexSkinPlayer = indexSkinPlayer < count - 1 ? indexSkinPlayer + 1 : 0;
  ShowBodySkin();
  UpdateNumOfSkin();
}

void SceneController::PreviousSkin() {
  if (!gameManager || gameManager->CatMat.empty()) return;
  const int count = static_cast<int>(gameManager->CatMat.size());
  // Wraps the other way: with 12 skins, 0 is followed by 11.
  indexSkinPlayer = indexSkinPlayer < 1 ? count - 1 : indexSkinPlayer - 1;
  ShowBodySkin();
  UpdateNumOfSkin();
}

void SceneController::SetSwitchIcon(GameObject* button, const std::vector<Sprite>& sprites, int index) {
  Image* image = button ? button->GetComponent<Image>() : nullptr;
  // A sprite list that is too short leaves the button's present icon alone.
  if (!image || index >= static_cast<int>(sprites.size())) return;
  image->sprite = sprites[static_cast<size_t>(index)];
}

void SceneController::MusicController(bool isStart) {
  if (isStart) {
    SetSwitchIcon(btnMusic, musiscSprite, isMuteMusic ? 1 : 0);
    return;
  }
  // The icon is chosen before the flag flips, so the choice is the reverse of the one above:
  // sprite 1 stands for muted. A track already playing is not touched; PlayMusicBackground reads
  // the flag when it is next called.
  SetSwitchIcon(btnMusic, musiscSprite, isMuteMusic ? 0 : 1);
  isMuteMusic = !isMuteMusic;
}

void SceneController::SoundController(bool isStart) {
  if (isStart) {
    SetSwitchIcon(btnSound, soundSprite, isMuteSound ? 1 : 0);
    return;
  }
  // Same order as for music: the icon for the coming state first, then the flip. PlayOneHit reads
  // the flag at each call, so the change counts from the next sound.
  SetSwitchIcon(btnSound, soundSprite, isMuteSound ? 0 : 1);
  isMuteSound = !isMuteSound;
}

void SceneController::btnSetting() {
  GameObject* panel = Child(SettingObj, 0);
  // isSetting still holds the state before the press here, so true means the panel is to close.
  if (auto* animation = panel ? panel->GetComponent<AnimationSwitch>() : nullptr)
    animation->SetTrigger(isSetting ? "disactive" : "active");
  isSetting = !isSetting;
}

void SceneController::OpenShop() {
  if (shop_) shop_->UpdateListMaterial();
  if (auto* video = streamVideo.get()) video->StopVideo();
  isSetting = !isSetting;
  Show(CanvasMove, false);
  Show(gameCanvas, false);
  Show(cameraObj, false);
  Show(shopController, true);
}

void SceneController::CloseShop() {
  Show(gameCanvas, true);
  Show(cameraObj, true);
  Show(shopController, false);
  // The shop can change both the coin total and the stored outfit, so the coin text is refreshed
  // and the parts are dressed again.
  if (uiManager) uiManager->UpdateCoinAfterRerard();
  LoadSkin();
}

void SceneController::DressParts(GameObject* partsHolder, int slot, bool worn,
                                 const std::shared_ptr<Material>& material) {
  GameObject* part = Child(partsHolder, slot);
  if (!part) return;
  part->SetActive(worn);
  // A part that is not worn is only hidden and keeps its last material.
  if (!worn) return;
  if (auto* renderer = part->GetComponent<MeshRenderer>()) renderer->material = material;
}

void SceneController::LoadSkin() {
  Store& store = engine().store();
  // When nothing can be loaded, skinUsed and indexSkin keep their present values and the dressing
  // below uses those.
  if (ShopController::SkinObject::LoadStored(store, skin)) {
    // The stored list may be longer or shorter than the slots known here; only slots present in
    // both are copied.
    const size_t slots = std::min(skin.listSkinComponent.size(), skinUsed.size());
    for (size_t i = 0; i < slots; ++i) {
      skinUsed[i] = skin.listSkinComponent[i].isUse;
      indexSkin[i] = skin.listSkinComponent[i].indexDefault;
    }
  }
  GameObject* previewParts = Child(Child(previewStand_, 0), 0);
  GameObject* playerParts = Child(Child(Player, 2), 0);
  // The preview figure and the player get the same parts, with the slot number as the child index
  // in both holders.
  for (size_t i = 0; i < skinUsed.size(); ++i) {
    const int slot = static_cast<int>(i);
    std::shared_ptr<Material> material;
    bool worn = skinUsed[i];
    if (worn) {
      const int item =
          i < skin.listSkinComponent.size() ? skin.listSkinComponent[i].indexDefault : indexSkin[i];
      material = initSkinComponent ? initSkinComponent->MaterialAt(slot, item) : nullptr;
    }
    DressParts(previewParts, slot, worn, material);
    DressParts(playerParts, slot, worn, material);
  }
}

// ------------------------------------------------------------------ rewards and rating

void SceneController::ShowDialogMoreCoin() { Show(dialogMoreCoin, true); }

void SceneController::CancelReward() { Show(dialogMoreCoin, false); }

void SceneController::ShowReward() {
  if (auto* a = ads.get()) a->ShowReward();
}

void SceneController::GetReward() {
  // shop_ was looked up in OnCreate, so the call reaches the shop even while its object is hidden.
  if (shop_) shop_->GetReward();
}

void SceneController::RateUs() {
  if (auto* rate = ratenow.get()) rate->RateUs();
}
