#pragma once
// The spine of a match: wires the game scene's collaborators at creation, runs the
// attract fight behind the lobby, the one-time guide, the match start and its
// one-second countdown, the skill cooldown, the win test and the loss, the back
// key, the lobby's skin carousel and switches, and the reload for the next match.
//
// There is no state variable: lobby, guide, countdown, playing, won and lost are
// read from the flags below.
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "shop/ShopController.h"

#include <array>
#include <string>
#include <vector>

class AdsManager;
class AudioController;
class CameraController;
class ConfigEnemy;
class GameManager;
class GroundController;
class Infomation;
class InitSkinComponent;
class MeshRenderer;
class PlayerName;
class RateMeNow;
class Rigidbody;
class StreamVideo;
class UIManager;

class SceneController : public Behaviour {
public:
  bool isSetting = false;
  // Process-wide: they survive every reload of the game scene and are not stored.
  static inline bool isMuteSound = false;
  static inline bool isMuteMusic = false;
  bool isPLay = false;
  bool isGameOver = false;
  bool isDemo = false;
  bool isWin = false;
  // A match was started in this process: the next game scene skips the lobby.
  static inline bool isReset = false;
  GameObject* Player = nullptr; // scene
  Infomation* playerInfor = nullptr;
  GameManager* gameManager = nullptr;
  UIManager* uiManager = nullptr;
  AudioController* audioController = nullptr;
  CameraController* cameraController = nullptr;
  GameObject* UiButton = nullptr;    // scene: child 0 out-of-match buttons (0 lobby, 1 end), child 1 in-match
  GameObject* UIStartGame = nullptr; // scene
  GameObject* CanvasMove = nullptr;  // scene: the drag layer
  GameObject* SettingObj = nullptr;  // scene: child 0 carries the panel's animation
  GameObject* UiGamePlay = nullptr;  // scene
  GameObject* UiGameEnd = nullptr;   // scene
  GameObject* ChooseSkin = nullptr;  // scene: child 2 is the carousel counter
  MeshRenderer* CatPreview = nullptr;   // scene
  GameObject* gameCanvas = nullptr;     // scene
  GameObject* shopController = nullptr; // scene: the shop's root
  GameObject* cameraObj = nullptr;      // scene: child 0 is the preview stand
  GameObject* guideCanvas = nullptr;    // scene
  GameObject* dialogMoreCoin = nullptr; // scene
  GroundController* groundController = nullptr;
  float waitTimeSkillActive = 0;        // seconds charged toward the next skill use
  float maxTimeWaitActiveSkill = 10.0f; // seconds of cooldown
  bool quitBool = false;                // a first back press is pending
  float delayShowMss = 2.0f;            // seconds left for the second back press
  // Blocked until the gauge has charged: clicks are handled before the first gauge
  // update, so an unblocked start would let a tap fire the skill on an empty gauge.
  bool blockActiveSkill = true;
  int indexMap = 0;
  GameObject* btnMusic = nullptr;   // scene
  GameObject* btnSound = nullptr;   // scene
  std::vector<Sprite> musiscSprite; // scene: 0 playing, 1 muted
  std::vector<Sprite> soundSprite;  // scene: 0 playing, 1 muted
  // In the bootstrap scene, found by name.
  Handle<AdsManager> ads;
  Handle<RateMeNow> ratenow;
  Handle<StreamVideo> streamVideo;
  Handle<ConfigEnemy> configEnemy;
  std::string key_skin_player = "player_skin";
  int indexSkinPlayer = 0;
  int num = 0;
  ShopController::SkinObject skin;
  InitSkinComponent* initSkinComponent = nullptr;
  std::array<bool, 3> skinUsed{false, false, false};
  std::array<int, 3> indexSkin{-1, -1, -1};

  static constexpr const char* kQuitToast = "Press back again to quit";

  // --- bound to UI controls
  void Play();
  void CloseGuide();
  void PlayAgain();
  void ActiveSkill();
  void DetectError();
  void NextSkin();
  void PreviousSkin();
  void MusicController(bool isStart);
  void SoundController(bool isStart);
  void btnSetting();
  void OpenShop();
  void CloseShop();
  void ShowDialogMoreCoin();
  void CancelReward();
  void ShowReward();
  void GetReward();
  void ActiveAds();
  void RateUs();

  // --- called by other behaviours
  void GameOver();
  void LoadScene();
  int NumOfEnemy();
  void UpdateNumOfSkin();
  void LoadSkin();

  // --- steps
  void DemoMap();
  void QuitGame();
  void CountTimeToActiveSkill();
  void DetectWin();
  RoutineFrame AllowEnemyMove(float time);
  RoutineFrame GenForeverDemo(float t);

  // Puts the process-wide flags back to a fresh launch (tests run many "launches").
  static void ResetProcessFlagsForTests() {
    isReset = false;
    isMuteMusic = false;
    isMuteSound = false;
  }

  GameObject* previewStand() const { return previewStand_; }

  void OnStart() override;
  void OnUpdate() override;

protected:
  void OnCreate() override;

private:
  GameObject* previewStand_ = nullptr;
  Rigidbody* playerBody_ = nullptr;
  PlayerName* playerName_ = nullptr;
  ShopController* shop_ = nullptr;

  void ShowLobbyLayout();
  void ForgetBackPress();
  void MatchStartSequence();
  void ShowEndButtons();
  void SetPlayerKinematic(bool kinematic);
  void SetSwitchIcon(GameObject* button, const std::vector<Sprite>& sprites, int index);
  void ShowBodySkin();
  void DressParts(GameObject* partsHolder, int slot, bool worn, const std::shared_ptr<Material>& material);
  void ReloadGameScene();
};
