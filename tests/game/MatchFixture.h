#pragma once
// A headless run of the game's two scenes: bootstrap, then the game scene loaded
// beside it, driven with a fixed frame time and a seed.
#include "combatants/EnemyPool.h"
#include "content/Scenes.h"
#include "hud/UIManager.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class MatchFixture : public ::testing::Test {
protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    SceneController::ResetProcessFlagsForTests();
    MakeEngine();
  }
  void TearDown() override {
    engine.reset();
    SceneController::ResetProcessFlagsForTests();
  }

  // A fresh launch of the app on the same device (the store carries over when asked).
  void MakeEngine(std::unique_ptr<Store> store = nullptr) {
    EngineConfig config;
    config.seed = 7;
    auto device = std::make_unique<RecordingDevice>();
    device_ = device.get();
    engine = std::make_unique<Engine>(
        config, PlatformServices{.store = std::move(store), .device = std::move(device)});
    RegisterScenes(engine->scenes());
  }

  // Bootstrap now; the game scene arrives at the end of the first frame and starts in the second.
  void Boot() {
    engine->scenes().LoadSceneNow(kBootstrapScene);
    Step(2);
    ASSERT_NE(controller(), nullptr);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Frame(kDt);
  }
  void RunSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }

  Scene* gameScene() const { return engine->scenes().GetSceneByBuildIndex(kGameScene); }
  SceneController* controller() const {
    GameObject* o = engine->scenes().FindObject("SceneController");
    return o ? o->GetComponent<SceneController>() : nullptr;
  }
  GameManager& manager() const { return *controller()->gameManager; }
  EnemyPool& pool() const { return *manager().enemyPool; }
  UIManager& hud() const { return *controller()->uiManager; }
  Infomation& playerRecord() const { return *controller()->playerInfor; }
  RecordingDevice& device() const { return *device_; }

  GameObject* Named(const std::string& name) const {
    Scene* scene = gameScene();
    for (int r = 0; scene && r < scene->rootCount(); ++r)
      if (GameObject* o = scene->root(r)->FindInChildren(name)) return o;
    return nullptr;
  }
  // Presses a button of the game scene as a player would: delivered in the next frame.
  void Click(const std::string& name) {
    GameObject* o = Named(name);
    ASSERT_NE(o, nullptr) << name;
    engine->QueueClick(o->GetComponent<Button>());
    Step();
  }
  std::string TextOf(GameObject* o) const {
    const Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text>";
  }

  // Into a running match: the guide already seen, then the start button and the countdown.
  void StartMatch() {
    engine->store().SetString("guide", "guided");
    Boot();
    Click("BtnStart");
    RunSeconds(1.1f);
    ASSERT_TRUE(controller()->isPLay);
  }

  std::unique_ptr<Engine> engine;

private:
  RecordingDevice* device_ = nullptr;
};
