// The HUD and the stored settings: payout, cooldown gauge, name storage.
#include "MatchFixture.h"

#include "match/SettingsKeys.h"
#include "platform/store.h"

#include <filesystem>

#include <unistd.h>

// Drives the interface of a booted scene and compares what its fields show with what the settings
// store holds. State that start-up has to read goes into the store before Boot. The tests then
// call the UIManager directly, or queue a text edit that the next Step delivers. The last test
// needs no engine: it opens one SQLite file twice, so the second round of reads shows what was
// kept on disk.
class HudTest : public MatchFixture {};

// The coin total is carried from case to case, since each payout adds to what the store already
// holds: from 10 it goes to 31, 37, 37 and 52. First place with 3 kills pays 2 * 3 + 15 = 21,
// while fourth place with the same kills pays only 6.
TEST_F(HudTest, PayoutIsTwoPerKillPlusFifteenForAWin) {
  Boot();
  UIManager& h = hud();
  struct Case {
    int top, kill, reward;
    const char* shown;
  };
  const Case cases[] = {{1, 3, 21, "+21"}, {4, 3, 6, "+6"}, {5, 0, 0, "+0"}, {1, 0, 15, "+15"}};
  int total = 10;
  engine->store().SetInt("key_coin", total);
  for (const Case& c : cases) {
    h.UpdateUiGameEnd(c.top, c.kill);
    total += c.reward;
    EXPECT_EQ(h.coinText->text, c.shown);
    EXPECT_EQ(h.topText->text, std::to_string(c.top));
    EXPECT_EQ(engine->store().GetInt("key_coin"), total) << "in the store before it shows";
    EXPECT_EQ(h.textCoinEnd->text, std::to_string(total));
  }
  engine->store().SetInt("key_coin", 100); // coins written by the shop meanwhile are kept
  // Second place earns no win bonus, so one kill pays 2. A total remembered from the loop above
  // (52) would give 54 here instead of 102.
  h.UpdateUiGameEnd(2, 1);
  EXPECT_EQ(engine->store().GetInt("key_coin"), 102);
}

TEST_F(HudTest, CooldownGaugeIsReadyAtExactlyOneHundred) {
  Boot();
  UIManager& h = hud();
  Image* gauge = h.btn_activeSkill->GetChild(0)->GetComponent<Image>();
  // Just under the limit: the percentage becomes a fill of 0.999, which looks full, yet the effect
  // and the animator must both stay off.
  h.UpdateTimeActiveSkill(99.9f);
  EXPECT_NEAR(gauge->fillAmount, 0.999f, 1e-5f);
  EXPECT_FALSE(h.effectBtnSkill->activeSelf());
  EXPECT_FALSE(h.btnAnimator->enabled());
  h.UpdateTimeActiveSkill(100.0f);
  EXPECT_FLOAT_EQ(gauge->fillAmount, 1.0f);
  EXPECT_TRUE(h.effectBtnSkill->activeSelf());
  EXPECT_TRUE(h.btnAnimator->enabled());
}

TEST_F(HudTest, NameFieldsStoreEveryEditAndClearingDeletesTheName) {
  engine->store().SetString("player_name", "Mimi");
  Boot();
  UIManager& h = hud();
  EXPECT_EQ(h.inputTextStart->text, "Mimi");
  EXPECT_EQ(h.inputTextEnd->text, "Mimi");
  engine->QueueTextEdit(h.inputTextStart, "Tom");
  Step();
  EXPECT_EQ(engine->store().GetString("player_name"), "Tom");
  EXPECT_EQ(h.inputTextEnd->text, "Mimi") << "the other field is not refreshed";
  // An empty edit has to remove the key itself. HasKey tells a missing name from a stored empty
  // one, which GetString could not.
  engine->QueueTextEdit(h.inputTextStart, "");
  Step();
  EXPECT_FALSE(engine->store().HasKey("player_name"));
}

TEST_F(HudTest, FreshInstallStoresNoNameForAnEmptyStartField) {
  Boot();
  EXPECT_FALSE(engine->store().HasKey("player_name"));
  EXPECT_EQ(hud().coin, 0);
}

TEST_F(HudTest, TheLobbyShowsTheStoredCoinTotalFromTheFirstFrame) {
  engine->store().SetInt("key_coin", 37);
  Boot();
  ASSERT_TRUE(hud().textCoinEnd->gameObject().activeInHierarchy()) << "the lobby's coin total is on screen";
  EXPECT_EQ(hud().textCoinEnd->text, "37");
}

TEST_F(HudTest, TheFirstEndScreenShowsTheNameTypedInTheLobby) {
  engine->store().SetString("guide", "guided");
  Boot(); // a first launch: no name stored yet
  engine->QueueTextEdit(hud().inputTextStart, "Tom");
  Step();
  ASSERT_EQ(engine->store().GetString("player_name"), "Tom");
  Click("BtnStart");
  RunSeconds(1.1f);
  controller()->GameOver();
  ASSERT_TRUE(hud().inputNameEnd->activeInHierarchy());
  EXPECT_EQ(hud().inputTextEnd->text, "Tom");
  EXPECT_EQ(engine->store().GetString("player_name"), "Tom") << "showing the name stores nothing new";
}

TEST(SettingsTest, FreshStoreReadsTheDefaultsAndValuesSurviveARelaunch) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("catarena-settings-" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart, but ids get reused. Clearing the directory first
  // makes sure the defaults below are read from a new file.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "settings.db";
  {
    // The block ends the first store's life before the second one opens the same file, as a
    // relaunch would.
    auto store = OpenSqliteStore(file);
    EXPECT_EQ(store->GetInt(SettingsKeys::kCoin), 0);
    EXPECT_EQ(store->GetInt(SettingsKeys::kPlayerSkin), 0);
    EXPECT_EQ(store->GetString(SettingsKeys::kPlayerName), "");
    EXPECT_FALSE(store->HasKey(SettingsKeys::kGuide));
    EXPECT_FALSE(store->HasKey(SettingsKeys::kSkinStage));
    EXPECT_EQ(store->GetInt(SettingsKeys::kRated), 0);
    store->SetInt(SettingsKeys::kCoin, 37);
    store->SetInt(SettingsKeys::kPlayerSkin, 6);
    store->SetString(SettingsKeys::kGuide, SettingsKeys::kGuideSeen);
    store->SetString(SettingsKeys::kPlayerName, "Neko");
  }
  {
    auto store = OpenSqliteStore(file);
    EXPECT_EQ(store->GetInt(SettingsKeys::kCoin), 37);
    EXPECT_EQ(store->GetInt(SettingsKeys::kPlayerSkin), 6);
    EXPECT_EQ(store->GetString(SettingsKeys::kGuide), "guided");
    EXPECT_EQ(store->GetString(SettingsKeys::kPlayerName), "Neko");
    store->DeleteKey(SettingsKeys::kPlayerName);
    EXPECT_FALSE(store->HasKey(SettingsKeys::kPlayerName));
  }
  std::filesystem::remove_all(dir);
}
