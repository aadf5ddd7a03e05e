#include "platform/desktop_video.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "promo/RateMeNow.h"
#include "promo/StoreLinks.h"
#include "promo/StreamVideo.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using SuggestApp = StreamVideo::SuggestApp;

namespace {
const Vec3 kOutOfView(-1000, -10000, -1000);
const Vec3 kInView(700, 0, 0);

SuggestApp ThreeApps(const std::string& enable = "true", int appDefault = -1) {
  SuggestApp config;
  config.enable_suggest = enable;
  config.app_default = appDefault;
  for (int i = 0; i < 3; ++i) {
    SuggestApp::AppDetail app;
    app.app_title = "Title " + std::to_string(i);
    app.app_des = "About " + std::to_string(i);
    app.video_name = "com.promo.app" + std::to_string(i) + "_v1";
    app.app_id_android = "com.promo.app" + std::to_string(i);
    app.app_id_ios = std::to_string(100 + i);
    config.app_detail.push_back(app);
  }
  return config;
}

// The data folder's name holds an app id on purpose: the clean-up must look at file
// names, not at whole paths.
class PromoTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("catarena-promo-" + std::to_string(::getpid()) + "-com.promo.app0");
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Start(uint64_t seed = 7) {
    EngineConfig config;
    config.dataDir = root_;
    config.seed = seed;
    auto device = std::make_unique<RecordingDevice>();
    device_ = device.get();
    engine_ = std::make_unique<Engine>(config, nullptr, std::move(device));
    engine_->SetVideoOpener(OpenDesktopVideo);
    engine_->scenes().Register(0, "promo", [this](Scene& s) {
      GameObject* panel = s.CreateRoot("StreamPrefab");
      panel->AddComponent<UiPanel>();
      player_ = panel->AddComponent<VideoPlayer>();
      stream_ = panel->AddComponent<StreamVideo>();
      for (int i = 0; i < 6; ++i) {
        GameObject* child = panel->CreateChild("child" + std::to_string(i));
        if (i == 0) stream_->image = child->AddComponent<RawImage>();
        if (i >= 4) child->AddComponent<Text>();
      }
    });
    engine_->scenes().LoadSceneNow(0);
    engine_->Frame(1 / 60.f);
  }
  fs::path Video(const std::string& name) const { return root_ / "Video" / name; }
  GameObject& panel() const { return stream_->gameObject(); }
  bool ChildrenShown() const {
    for (int i = 0; i < panel().childCount(); ++i)
      if (!panel().GetChild(i)->activeSelf()) return false;
    return true;
  }
  // Frames until the chosen video is prepared (the worker runs on wall time).
  bool FramesUntilPrepared() {
    for (int i = 0; i < 500 && !player_->isPrepared(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      engine_->Frame(1 / 60.f);
    }
    engine_->Frame(1 / 60.f); // the preparing routine resumes and pauses the player
    return player_->isPrepared();
  }

  fs::path root_;
  std::unique_ptr<Engine> engine_;
  RecordingDevice* device_ = nullptr;
  VideoPlayer* player_ = nullptr;
  StreamVideo* stream_ = nullptr;
};
} // namespace

TEST_F(PromoTest, OffUntilConfiguredAndVideoFolderMade) {
  Start();
  EXPECT_TRUE(fs::is_directory(root_ / "Video"));
  EXPECT_EQ(stream_->appPath, root_.string() + "/Video/");
  EXPECT_EQ(stream_->enable_suggest, "false");
  stream_->StopVideo();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
  EXPECT_EQ(panel().GetComponent<UiPanel>()->position, Vec2(-1000, -10000));
  EXPECT_FALSE(ChildrenShown());
  EXPECT_EQ(stream_->index_app, -1);
  stream_->PlayVideoOnReady();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
}

TEST_F(PromoTest, ConfigurationFromTheDataFolder) {
  const struct {
    const char* text; // null: no file
    const char* enable;
    size_t apps;
  } cases[] = {
      {nullptr, "false", 0},
      {"{not json", "false", 0},
      {R"({"enable_suggest":"true","app_default":"zero"})", "false", 0},
      {R"({"enable_suggest":"true","app_default":-1,"app_detail":[{"app_title":"A","video_name":"a"}],
           "max_frequency":4,"frequency":1,"extra":true})",
       "true", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(none)");
    fs::remove(root_ / "promo.json");
    if (c.text) std::ofstream(root_ / "promo.json") << c.text;
    LogCapture log;
    Start();
    EXPECT_EQ(stream_->enable_suggest, c.enable);
    EXPECT_EQ(stream_->suggests.app_detail.size(), c.apps);
    if (c.apps) {
      EXPECT_EQ(stream_->max_frequency, 4);
      EXPECT_EQ(stream_->frequency, 1);
    }
    bool malformed = false;
    for (const auto& line : log.Lines()) malformed |= line.find("is malformed") != std::string::npos;
    EXPECT_EQ(malformed, c.text && !c.apps);
  }
}

TEST_F(PromoTest, ChoosesAppsInTurnOrTheDefaultOne) {
  const struct {
    int appDefault;
    std::vector<int> skip;
    std::vector<int> expected;
  } cases[] = {
      {-1, {}, {0, 1, 2, 0, 1}},  {2, {}, {2, 2, 2}}, {7, {}, {0, 1, 2}}, // not an app: treated as no default
      {-1, {1}, {0, 2, 0, 2}},                                            // skipped apps are passed over
      {-1, {1, 1, 9}, {0, 2, 0}}, // duplicates and bad indices do not count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appDefault);
    Start();
    stream_->ApplyConfig(ThreeApps("true", c.appDefault));
    stream_->app_installed = c.skip;
    for (int want : c.expected) {
      stream_->StopVideo();
      EXPECT_EQ(stream_->index_app, want);
      EXPECT_EQ(stream_->app_title, "Title " + std::to_string(want));
      EXPECT_FALSE(stream_->isplay); // no file: no video this time
    }
  }
  // Every app skipped: nothing is chosen, and the choice does not spin.
  Start();
  stream_->ApplyConfig(ThreeApps());
  stream_->app_installed = {0, 2, 1};
  LogCapture log;
  stream_->StopVideo();
  EXPECT_TRUE(log.Contains("StreamVideo: All App installed"));
  EXPECT_EQ(stream_->index_app, -1);
}

TEST_F(PromoTest, OfflineStopOnlyMovesThePanel) {
  Start();
  stream_->ApplyConfig(ThreeApps());
  panel().SetLocalPosition(kInView);
  device_->reachable = false;
  stream_->StopVideo();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
  EXPECT_TRUE(ChildrenShown()); // left as the scene set it up
  EXPECT_EQ(stream_->index_app, -1);
}

TEST_F(PromoTest, CleanUpRemovesOnlyOldFilesOfTheChosenApp) {
  Start();
  const std::vector<std::string> files{"com.promo.app0_v1.mp4",
                                       "com.promo.app0_v0.mp4",
                                       "old-com.promo.app0.part",
                                       "com.promo.app1_v1.mp4",
                                       "notes.txt",
                                       "..com.promo.app0"};
  for (const auto& f : files) std::ofstream(Video(f)) << "x";
  std::ofstream(root_ / "com.promo.app0_secret.txt") << "outside the video folder";
  auto exists = [&](const std::string& f) { return fs::exists(Video(f)); };

  stream_->ApplyConfig(ThreeApps("true", 0));
  stream_->StopVideo();
  EXPECT_TRUE(exists("com.promo.app0_v1.mp4"));
  EXPECT_FALSE(exists("com.promo.app0_v0.mp4"));
  EXPECT_FALSE(exists("old-com.promo.app0.part"));
  EXPECT_FALSE(exists("..com.promo.app0"));
  EXPECT_TRUE(exists("com.promo.app1_v1.mp4"));
  EXPECT_TRUE(exists("notes.txt"));
  EXPECT_TRUE(fs::exists(root_ / "com.promo.app0_secret.txt"));

  // An app without an id matches every name: nothing is deleted.
  auto config = ThreeApps("true", 1);
  config.app_detail[1].app_id_android = "";
  stream_->ApplyConfig(config);
  stream_->StopVideo();
  EXPECT_TRUE(exists("com.promo.app1_v1.mp4"));
  EXPECT_TRUE(exists("notes.txt"));
  EXPECT_TRUE(exists("com.promo.app0_v1.mp4"));
}

TEST_F(PromoTest, VideoNamesThatLeaveTheFolderAreRefused) {
  fs::create_directories(root_ / "Video" / "sub");
  std::ofstream(root_ / "escape.mp4") << "x";
  std::ofstream(root_ / "Video" / "sub" / "inner.mp4") << "x";
  std::ofstream(root_ / "Video" / "com.promo.app0_old.mp4") << "x";
  for (const char* name : {"../escape", "sub/inner", "sub\\inner", "/etc/passwd", "..", ""}) {
    SCOPED_TRACE(name);
    Start();
    auto config = ThreeApps("true", 0);
    config.app_detail[0].video_name = name;
    stream_->ApplyConfig(config);
    LogCapture log;
    stream_->StopVideo();
    EXPECT_FALSE(stream_->isplay);
    EXPECT_FALSE(ChildrenShown());
    EXPECT_TRUE(log.Contains(std::string("StreamVideo: refused video name '") + name + "'"));
    EXPECT_TRUE(fs::exists(root_ / "escape.mp4"));
    EXPECT_TRUE(fs::exists(root_ / "Video" / "com.promo.app0_old.mp4")); // no clean-up either
  }
}

TEST_F(PromoTest, PreparesHiddenAndShowsAtAMatchEnd) {
  if (!testvideo::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg command-line tool not installed";
  ASSERT_TRUE(testvideo::Make(Video("com.promo.app0_v1.mp4")));
  Start();
  stream_->ApplyConfig(ThreeApps("true", 0));
  LogCapture log;
  stream_->StopVideo();
  EXPECT_TRUE(stream_->isplay);
  EXPECT_TRUE(ChildrenShown());
  EXPECT_EQ(panel().GetChild(4)->GetComponent<Text>()->text, "About 0");
  EXPECT_EQ(panel().GetChild(5)->GetComponent<Text>()->text, "Title 0");
  EXPECT_TRUE(device_->keepRunningInBackground);
  ASSERT_TRUE(FramesUntilPrepared());
  EXPECT_TRUE(log.Contains("Done Preparing Video"));
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_EQ(panel().localPosition(), kOutOfView);

  stream_->PlayVideoOnReady(); // max_frequency 0, frequency 0: always shows
  EXPECT_TRUE(log.Contains("Stream video frequency 0"));
  EXPECT_TRUE(log.Contains("Done Playing Video"));
  EXPECT_EQ(panel().localPosition(), kInView);
  EXPECT_EQ(stream_->image->texture, player_->texture());
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_TRUE(player_->isLooping);

  // Reaching the end frees the choice; the next stop hides it and moves on.
  for (int i = 0; i < 100 && stream_->isplay; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine_->Frame(1 / 30.f);
  }
  EXPECT_FALSE(stream_->isplay);
  stream_->StopVideo();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
  EXPECT_FALSE(player_->isPrepared());
}

TEST_F(PromoTest, TheFrequencyRollFollowsTheSeed) {
  if (!testvideo::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg command-line tool not installed";
  ASSERT_TRUE(testvideo::Make(Video("com.promo.app0_v1.mp4")));
  constexpr uint64_t kSeed = 42;
  Start(kSeed);
  auto config = ThreeApps("true", 0);
  config.max_frequency = 4;
  config.frequency = 0;
  stream_->ApplyConfig(config);
  stream_->StopVideo();
  ASSERT_TRUE(FramesUntilPrepared());
  Random expected(kSeed); // nothing else in this scene draws
  expected.Seed(kSeed);
  int shown = 0;
  for (int i = 0; i < 16; ++i) {
    const int roll = expected.Range(0, 4);
    panel().SetLocalPosition(kOutOfView);
    LogCapture log;
    stream_->PlayVideoOnReady();
    EXPECT_TRUE(log.Contains("Stream video frequency " + std::to_string(roll)));
    EXPECT_EQ(panel().localPosition() == kInView, roll == 0) << "roll " << roll;
    shown += roll == 0;
  }
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 16);
}

TEST_F(PromoTest, CorruptVideoFailsPreparationQuietly) {
  fs::create_directories(root_ / "Video");
  std::ofstream(Video("com.promo.app0_v1.mp4")) << "not a video at all";
  Start();
  stream_->ApplyConfig(ThreeApps("true", 0));
  LogCapture log;
  stream_->StopVideo();
  EXPECT_TRUE(stream_->isplay);
  EXPECT_FALSE(FramesUntilPrepared());
  EXPECT_FALSE(stream_->isplay);
  EXPECT_TRUE(log.Contains("StreamVideo: cannot prepare video '" + stream_->url_video + "'"));
  stream_->PlayVideoOnReady();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
}

TEST(RateMeNowTest, CountsOnlineWinsAndOpensTheStorePage) {
  auto device = std::make_unique<RecordingDevice>();
  RecordingDevice* d = device.get();
  d->packageId = "com.example.cats";
  Engine engine({}, nullptr, std::move(device));
  RateMeNow* rate = nullptr;
  engine.scenes().Register(0, "rate",
                           [&](Scene& s) { rate = s.CreateRoot("RateMeNow")->AddComponent<RateMeNow>(); });
  engine.scenes().LoadSceneNow(0);
  rate->RateUs(); // before start: still the app's own page
  engine.Frame(1 / 60.f);
  EXPECT_EQ(rate->id_android, "com.example.cats");
  EXPECT_EQ(rate->androidAppUrl, "https://play.google.com/store/apps/details?id=com.example.cats");
  EXPECT_EQ(rate->appleId, std::string("https://apps.apple.com/app/id") + CATARENA_STORE_ID);
  rate->ActiveRate();
  d->reachable = false;
  rate->ActiveRate();
  rate->RateUs();
  EXPECT_EQ(rate->nTime, 1);
  ASSERT_EQ(d->openedUrls.size(), 2u);
  for (const auto& url : d->openedUrls)
    EXPECT_EQ(url, "https://play.google.com/store/apps/details?id=com.example.cats");
}

TEST(StoreLinksTest, PackageIdsAreEncodedAsOneQueryValue) {
  EXPECT_EQ(storelinks::AndroidDetailsUrl("com.a.b_c-1"),
            "https://play.google.com/store/apps/details?id=com.a.b_c-1");
  EXPECT_EQ(storelinks::AndroidDetailsUrl("x&y=1#z /"),
            "https://play.google.com/store/apps/details?id=x%26y%3D1%23z%20%2F");
}
