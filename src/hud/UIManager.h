#pragma once
// The match's on-screen numbers: kill and alive counters, the skill button's
// cooldown gauge, the end screen with its coin payout, and the two name fields
// whose text is the player's stored name.
#include "platform/maths.h"
#include "platform/scene.h"

#include <string>

class AnimationSwitch;
class Image;
class InputField;
class Text;

class UIManager : public Behaviour {
public:
  GameObject* debugText = nullptr;        // scene: a Text
  GameObject* btn_activeSkill = nullptr;  // scene: child 0 is the gauge image; carries an AnimationSwitch
  AnimationSwitch* btnAnimator = nullptr; // creation: on only while the skill is ready
  GameObject* effectBtnSkill = nullptr;   // scene: skill-ready effect
  GameObject* KillNumber = nullptr;       // scene: a Text
  GameObject* UIGameEnd = nullptr;        // scene: its child 0 holds place (1), kills (2), coins earned (3)
  GameObject* inputName = nullptr;        // scene: start-screen name field
  GameObject* inputNameEnd = nullptr;     // scene: end-screen name field
  Text* textAlive = nullptr;              // scene
  InputField* inputTextStart = nullptr;   // creation
  InputField* inputTextEnd = nullptr;     // creation
  Text* topText = nullptr;                // creation
  Text* killtext = nullptr;               // creation
  Text* coinText = nullptr;               // creation
  Text* textCoinEnd = nullptr;            // scene: the coin total
  std::string key_player_name = "player_name";
  std::string key_coin = "key_coin";
  int coin = 0; // working copy of the stored coin total

  // Coins of a match: 2 per kill, 15 more for a win (place 1).
  static constexpr int kCoinsPerKill = 2;
  static constexpr int kWinBonus = 15;
  static int Reward(int top, int kill) { return kCoinsPerKill * kill + (top == 1 ? kWinBonus : 0); }

  void GetPlayerName();
  void ValueChangeCheck();
  void ValueChangeCheckEnd();
  void UpdateCoundKill(int number);
  void UpdateAlive(int num);
  // `time` is the cooldown as a percentage, 0 to 100; 100 means ready.
  void UpdateTimeActiveSkill(float time);
  void UpdateUiGameEnd(int top, int kill);
  void UpdateCoinAfterRerard();
  // Another part changed the stored total (the shop's purchases and rewards): the
  // coin text follows every change, not only the next reread.
  void ShowCoinTotal(int total);
  void DebugText(const Vec3& v);

protected:
  void OnCreate() override;

private:
  Image* gauge_ = nullptr;
  Text* killNumberText_ = nullptr;
  void StoreName(const InputField* field);
};
