#include "hud/UIManager.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

#include <cstdio>

namespace {
Text* TextOf(GameObject* o) { return o ? o->GetComponent<Text>() : nullptr; }
GameObject* Child(GameObject* o, int i) { return o && i < o->childCount() ? o->GetChild(i) : nullptr; }
void SetNumber(Text* text, int value) {
  if (text) text->text = std::to_string(value);
}
} // namespace

void UIManager::OnCreate() {
  btnAnimator = btn_activeSkill ? btn_activeSkill->GetComponent<AnimationSwitch>() : nullptr;
  GameObject* gaugeObject = Child(btn_activeSkill, 0);
  gauge_ = gaugeObject ? gaugeObject->GetComponent<Image>() : nullptr;
  killNumberText_ = TextOf(KillNumber);
  inputTextStart = inputName ? inputName->GetComponent<InputField>() : nullptr;
  inputTextEnd = inputNameEnd ? inputNameEnd->GetComponent<InputField>() : nullptr;
  if (btnAnimator) btnAnimator->SetEnabled(false);
  GameObject* result = Child(UIGameEnd, 0);
  topText = TextOf(Child(result, 1));
  killtext = TextOf(Child(result, 2));
  coinText = TextOf(Child(result, 3));
  GetPlayerName();
  // Subscribed after the fields are filled, so filling them stores nothing.
  if (inputTextStart) inputTextStart->onValueChanged = [this](const std::string&) { ValueChangeCheck(); };
  if (inputTextEnd) inputTextEnd->onValueChanged = [this](const std::string&) { ValueChangeCheckEnd(); };
  coin = engine().store().GetInt(key_coin);
  SetNumber(textCoinEnd, coin); // the lobby shows the stored total from its first frame
}

void UIManager::GetPlayerName() {
  Store& store = engine().store();
  if (store.HasKey(key_player_name)) {
    const std::string name = store.GetString(key_player_name);
    if (inputTextStart) inputTextStart->text = name;
    if (inputTextEnd) inputTextEnd->text = name;
    return;
  }
  if (inputTextStart && !inputTextStart->text.empty()) {
    store.SetString(key_player_name, inputTextStart->text);
    if (inputTextEnd) inputTextEnd->text = inputTextStart->text;
  }
}

void UIManager::StoreName(const InputField* field) {
  if (!field) return;
  Store& store = engine().store();
  if (field->text.empty()) {
    store.DeleteKey(key_player_name);
  } else {
    store.SetString(key_player_name, field->text);
  }
}

void UIManager::ValueChangeCheck() { StoreName(inputTextStart); }

void UIManager::ValueChangeCheckEnd() { StoreName(inputTextEnd); }

void UIManager::UpdateCoundKill(int number) { SetNumber(killNumberText_, number); }

void UIManager::UpdateAlive(int num) { SetNumber(textAlive, num); }

void UIManager::UpdateTimeActiveSkill(float time) {
  if (time >= 100.0f) {
    if (btnAnimator) btnAnimator->SetEnabled(true);
    if (effectBtnSkill) effectBtnSkill->SetActive(true);
  } else {
    if (btnAnimator) btnAnimator->SetEnabled(false);
    if (effectBtnSkill) {
      effectBtnSkill->SetActive(false);
      if (effectBtnSkill->localScale() != Vec3(1.0f)) effectBtnSkill->SetLocalScale(Vec3(1.0f));
    }
  }
  if (gauge_) gauge_->fillAmount = time / 100.0f;
}

void UIManager::UpdateUiGameEnd(int top, int kill) {
  Store& store = engine().store();
  SetNumber(topText, top);
  SetNumber(killtext, kill);
  // The name may have been typed in the lobby since the fields were filled; the end
  // screen shows the stored one. Set directly: no change event, no store write.
  if (inputTextEnd) inputTextEnd->text = store.GetString(key_player_name);
  if (effectBtnSkill) effectBtnSkill->SetActive(false);
  const int reward = Reward(top, kill);
  if (coinText) {
    // Formatted in place: g++ 12 at -O3 warns falsely on "+" joined to a string.
    char earned[16];
    std::snprintf(earned, sizeof earned, "+%d", reward);
    coinText->text = earned;
  }
  // Added to what the store holds at this moment, not to a total read before: another game on
  // the same data may have paid in between. Written even when the reward is 0.
  store.AddInt(key_coin, reward);
  coin = store.GetInt(key_coin);
  SetNumber(textCoinEnd, coin);
}

void UIManager::UpdateCoinAfterRerard() {
  coin = engine().store().GetInt(key_coin);
  SetNumber(textCoinEnd, coin);
}

void UIManager::ShowCoinTotal(int total) {
  coin = total;
  SetNumber(textCoinEnd, coin);
}

void UIManager::DebugText(const Vec3& v) {
  Text* text = TextOf(debugText);
  if (!text) return;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x),
                static_cast<double>(v.y), static_cast<double>(v.z));
  text->text = buffer;
}
