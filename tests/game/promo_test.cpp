/*
 * Runs the StreamVideo promotion panel in a small scene, from reading its configuration to showing
 * a video, and checks the store pages opened by RateMeNow. StopVideo moves the panel out of view,
 * chooses the next app, clears that app's old files and starts preparing its video; frames must
 * then pass until the player is ready, and PlayVideoOnReady may bring the panel into view. The
 * panel's position, the files left in a temporary data folder and the captured log are the main
 * evidence. Tests that need a playable video make one with ffmpeg and are skipped without it.
 */
#include "platform/desktop/desktop_video.h"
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

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using SuggestApp = StreamVideo::SuggestApp;

namespace {
// The panel is hidden by moving it far away, not by switching it off, so the tests compare
// positions to tell whether it is shown.
const Vec3 kOutOfView(-1000, -10000, -1000);
const Vec3 kInView(700, 0, 0);

// Three apps, 0 to 2, with an app_default of -1 for no fixed choice. Each video is named after its
// app's id plus "_v1", the form the clean-up tests depend on.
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
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    // The engine goes first, so its player no longer uses the folder when it is deleted.
    engine_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // May be called several times in one test. Each call replaces the engine and sets device_,
  // player_ and stream_ anew, so pointers kept from an earlier call are dead, while files in root_
  // stay.
  void Start(uint64_t seed = 7, const fs::path& promoConfig = {}) {
    EngineConfig config;
    config.dataDir = root_;
    config.seed = seed;
    config.promoConfig = promoConfig;
    auto device = std::make_unique<RecordingDevice>();
    // Taken before the device moves into the engine, which owns it from then on.
    device_ = device.get();
    engine_ = std::make_unique<Engine>(
        config, PlatformServices{.device = std::move(device), .videoOpener = OpenDesktopVideo});
    engine_->scenes().Register(0, "promo", [this](Scene& s) {
      GameObject* panel = s.CreateRoot("StreamPrefab");
      panel->AddComponent<UiPanel>();
      player_ = panel->AddComponent<VideoPlayer>();
      stream_ = panel->AddComponent<StreamVideo>();
      // The order of the children matters: child 0 carries the picture, child 4 gets the app's
      // description and child 5 its title.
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
  // True only when all the children are active, so a false result means at least one is off, not
  // that all are.
  bool ChildrenShown() const {
    for (int i = 0; i < panel().childCount(); ++i)
      if (!panel().GetChild(i)->activeSelf()) return false;
    return true;
  }
  // Frames until the chosen video is prepared (the worker runs on wall time).
  bool FramesUntilPrepared() {
    // Gives up after 500 rounds of at least 5 ms, about 2.5 s. The sleep gives the worker real
    // time, and the frames let the scene notice its result.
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
  // Starting the scene is enough to make the folder; later tests write files into it right after
  // Start.
  EXPECT_TRUE(fs::is_directory(root_ / "Video"));
  EXPECT_EQ(stream_->appPath, root_.string() + "/Video/");
  EXPECT_EQ(stream_->enable_suggest, "false");
  // Even when switched off, a stop hides the panel and its children; only the choice of an app is
  // left out, so index_app stays -1.
  stream_->StopVideo();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
  EXPECT_EQ(panel().GetComponent<UiPanel>()->position, Vec2(-1000, -10000));
  EXPECT_FALSE(ChildrenShown());
  EXPECT_EQ(stream_->index_app, -1);
  stream_->PlayVideoOnReady();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
}

TEST_F(PromoTest, ConfigurationFromTheDataFolder) {
  // One wrong type, "zero" for app_default, discards the whole file, enable_suggest included,
  // while the unknown key "extra" does no harm.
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
    // The folder outlives each Start, so the previous case's file has to go first.
    fs::remove(root_ / "promo.json");
    if (c.text) std::ofstream(root_ / "promo.json") << c.text;
    // Capturing begins before Start, because the configuration is read while the scene starts.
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
    // A missing file is not malformed: the message is expected only when there was text and no app
    // came out of it.
    EXPECT_EQ(malformed, c.text && !c.apps);
  }
}

TEST_F(PromoTest, ChoosesAppsInTurnOrTheDefaultOne) {
  // Each row gives the default, the apps to skip and the choices of successive stops. In the last
  // row {1, 1, 9} has as many entries as there are apps, yet only app 1 is really out, so the turn
  // goes 0, 2, 0; counting entries would wrongly find every app skipped.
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
    // A fresh scene for each row, so the turn begins again at app 0.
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
  // Out of order on purpose: all three indices are present, whatever their places.
  stream_->app_installed = {0, 2, 1};
  LogCapture log;
  stream_->StopVideo();
  EXPECT_TRUE(log.Contains("StreamVideo: All App installed"));
  EXPECT_EQ(stream_->index_app, -1);
}

TEST_F(PromoTest, OfflineStopOnlyMovesThePanel) {
  Start();
  stream_->ApplyConfig(ThreeApps());
  // Put in view first, so that the move out can be seen.
  panel().SetLocalPosition(kInView);
  // With no network the stop ends after the move: the children stay on and no app is chosen.
  device_->reachable = false;
  stream_->StopVideo();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
  EXPECT_TRUE(ChildrenShown()); // left as the scene set it up
  EXPECT_EQ(stream_->index_app, -1);
}

TEST_F(PromoTest, CleanUpRemovesOnlyOldFilesOfTheChosenApp) {
  Start();
  // Chosen: app 0, id "com.promo.app0", current video "com.promo.app0_v1.mp4".
  const struct {
    const char* name;
    bool stays;
  } files[] = {
      {"com.promo.app0_v1.mp4", true},    // its current video
      {"com.promo.app0_v0.mp4", false},   // an old one
      {"com.promo.app0_v0.MOV", false},   // an old one in another container
      {"old-com.promo.app0.part", true},  // not named like a video of the app
      {"..com.promo.app0", true},         //
      {"notes-com.promo.app0.txt", true}, //
      {"com.promo.app0_notes.txt", true}, // not a video
      {"com.promo.app0.mp4", true},       // no version separator
      {"com.promo.app01_v3.mp4", true},   // another app whose id starts the same
      {"com.promo.app1_v1.mp4", true},    // another app
      {"notes.txt", true},
  };
  for (const auto& f : files) std::ofstream(Video(f.name)) << "x";
  // Named like an old video of the app but one folder too high, so only a clean-up that left the
  // Video folder would take it.
  std::ofstream(root_ / "com.promo.app0_secret.mp4") << "outside the video folder";
  auto exists = [&](const std::string& f) { return fs::exists(Video(f)); };

  // A default of 0 makes the stop choose app 0, whatever the turn.
  stream_->ApplyConfig(ThreeApps("true", 0));
  stream_->StopVideo();
  // Only the two old versions go: both start with the id and an underscore, end in a video
  // extension in either case, and are not the current video.
  for (const auto& f : files) EXPECT_EQ(exists(f.name), f.stays) << f.name;
  EXPECT_TRUE(fs::exists(root_ / "com.promo.app0_secret.mp4"));

  // An app without an id matches every name: nothing is deleted.
  auto config = ThreeApps("true", 1);
  config.app_detail[1].app_id_android = "";
  stream_->ApplyConfig(config);
  stream_->StopVideo();
  EXPECT_TRUE(exists("com.promo.app1_v1.mp4"));
  EXPECT_TRUE(exists("notes.txt"));
  EXPECT_TRUE(exists("com.promo.app0_v1.mp4"));
}

// Ids that are a prefix of other names, or no package id at all, must not reach
// other apps' files.
TEST_F(PromoTest, CleanUpLeavesOtherAppsWhateverTheId) {
  // The first id is also the start of "com.promo.app_lite_v0.mp4", which must stay because another
  // listed app owns it. The ids "." and "com" fit "._v0.mp4" and "com_v0.mp4" exactly, yet delete
  // nothing, and neither does an id that already contains a version.
  const struct {
    const char* id;
    std::vector<const char*> deleted;
  } cases[] = {
      {"com.promo.app", {"com.promo.app_v0.mp4"}},
      {".", {}},
      {"com", {}},
      {"com.promo.app1_v3", {}},
  };
  const std::vector<const char*> names{"com.promo.app_v0.mp4",
                                       "com.promo.app1_v3.mp4",
                                       "com.promo.app_lite_v0.mp4",
                                       "com.promo.app_lite_v2.mp4",
                                       "notes-com.promo.app0.txt",
                                       "._v0.mp4",
                                       "com_v0.mp4"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Start();
    // Written again for each case, since an earlier one may have deleted some, and only after
    // Start, which makes the folder.
    for (const char* name : names) std::ofstream(Video(name)) << "x";
    auto config = ThreeApps("true", 0);
    config.app_detail[0].app_id_android = c.id;
    config.app_detail[0].video_name = "com.promo.app_v1";
    config.app_detail[1].app_id_android = "com.promo.app_lite"; // its old v0 is its own business
    config.app_detail[1].video_name = "com.promo.app_lite_v2";
    stream_->ApplyConfig(config);
    stream_->StopVideo();
    for (const char* name : names) {
      const bool deleted = std::find_if(c.deleted.begin(), c.deleted.end(), [&](const char* d) {
                             // Compared as strings, because comparing two char pointers would
                             // compare addresses.
                             return std::string(d) == name;
                           }) != c.deleted.end();
      EXPECT_EQ(fs::exists(Video(name)), !deleted) << name;
    }
  }
}

// A "Video" folder or a video that is a link out of the data folder: nothing is
// deleted there and nothing is played from there.
TEST_F(PromoTest, LinksOutOfTheDataFolderAreNotFollowed) {
  // A sibling of the data folder, not a child. TearDown removes only root_, so the test deletes
  // this one itself at the end.
  const fs::path outside = root_.string() + "-outside";
  fs::remove_all(outside);
  fs::create_directories(outside);
  // With ffmpeg the target is a playable video, so a refusal to play it comes from the link and
  // not from bad content.
  const bool video = testvideo::HaveFfmpeg() && testvideo::Make(outside / "com.promo.app0_v1.mp4");
  if (!video) std::ofstream(outside / "com.promo.app0_v1.mp4") << "x";
  std::ofstream(outside / "com.promo.app0_v0.mp4") << "someone else's";
  // Made before Start, which would otherwise create a real folder under this name.
  fs::create_directory_symlink(outside, root_ / "Video");
  Start();
  stream_->ApplyConfig(ThreeApps("true", 0));
  LogCapture log;
  stream_->StopVideo();
  EXPECT_TRUE(fs::exists(outside / "com.promo.app0_v0.mp4"));
  EXPECT_FALSE(stream_->isplay);
  EXPECT_FALSE(ChildrenShown());

  // A real folder whose files are links out.
  engine_.reset();
  // Removes the link itself and leaves the folder it points to, with its files, in place.
  fs::remove(root_ / "Video");
  fs::create_directories(root_ / "Video");
  fs::create_symlink(outside / "com.promo.app0_v1.mp4", Video("com.promo.app0_v1.mp4"));
  fs::create_symlink(outside / "com.promo.app0_v0.mp4", Video("com.promo.app0_v0.mp4"));
  Start();
  stream_->ApplyConfig(ThreeApps("true", 0));
  stream_->StopVideo();
  EXPECT_TRUE(fs::exists(outside / "com.promo.app0_v0.mp4"));
  EXPECT_FALSE(stream_->isplay);
  // Only with a playable target does a failed preparation say anything about the link.
  if (video) {
    // Even when asked directly, the player does not read through the link.
    player_->url = Video("com.promo.app0_v1.mp4").string();
    // Names the data folder as the place the file must lie in; the link sits there, but its target
    // does not.
    player_->folder = root_;
    player_->Prepare();
    EXPECT_FALSE(player_->WaitPrepared(5.0));
    EXPECT_TRUE(player_->failed());
  }
  std::error_code ec;
  fs::remove_all(outside, ec);
}

TEST_F(PromoTest, AnOversizedConfigurationIsReportedOnce) {
  const fs::path big = root_ / "big.json";
  // One byte more than 1 MiB: 1048576 + 1 spaces.
  std::ofstream(big) << std::string((1 << 20) + 1, ' ');
  const struct {
    bool given; // named on the command line, or the data folder's promo.json
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    fs::remove(root_ / "promo.json");
    if (!c.given) fs::copy_file(big, root_ / "promo.json");
    LogCapture log;
    // An empty path names no file, so the scene falls back on promo.json in the data folder.
    Start(7, c.given ? big : fs::path());
    EXPECT_EQ(stream_->enable_suggest, "false");
    int mentions = 0;
    for (const auto& line : log.Lines())
      if (line.find("promo configuration") != std::string::npos) {
        ++mentions;
        // A file that is too large must not be reported as missing too, nor mentioned a second
        // time by a later step.
        EXPECT_NE(line.find("too large"), std::string::npos) << line;
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
      }
    EXPECT_EQ(mentions, 1);
  }
}

// Configuration text reaches the log escaped: it can neither end a line nor forge one.
TEST_F(PromoTest, ConfigurationTextCannotForgeLogLines) {
  // The zero byte is added as a character, since a zero inside a literal would end the string
  // there and lose "end".
  std::string forged = std::string("../x\n[error] forged\r\x1b[2J") + '\0' + "end";
  auto config = ThreeApps("true", 0);
  config.app_detail[0].video_name = forged;
  config.app_detail[1].app_id_android = "com.promo.app1\n[error] forged";
  // With no default the apps take turns, so the first stop meets app 0's name and the second meets
  // app 1 in the skip list.
  config.app_default = -1;
  LogCapture log;
  Start();
  stream_->ApplyConfig(config);
  stream_->app_installed = {1};
  stream_->StopVideo(); // app 0: a refused name
  stream_->StopVideo(); // app 1 skipped, logged with its id
  bool sawName = false, sawId = false;
  // A copy, so that the line's own ending can be cut off before looking for stray control
  // characters.
  for (std::string line : log.Lines()) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    EXPECT_EQ(line.find_first_of(std::string("\n\r\x1b") + '\0'), std::string::npos) << line;
    // The doubled backslashes stand for single ones in the log: the line break appears as the two
    // characters \n, the escape byte as \x1B and the zero as \x00.
    sawName |= line == "StreamVideo: refused video name '../x\\n[error] forged\\r\\x1B[2J\\x00end'";
    sawId |= line == "Stream video: app installed with bunder Id: com.promo.app1\\n[error] forged";
  }
  EXPECT_TRUE(sawName);
  EXPECT_TRUE(sawId);
}

TEST_F(PromoTest, VideoNamesThatLeaveTheFolderAreRefused) {
  fs::create_directories(root_ / "Video" / "sub");
  // The files that "../escape" and "sub/inner" would reach do exist, so isplay stays false because
  // the name is refused, not because a file is missing.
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
    // The expected text goes through LogSafe as well, so a name with a backslash is compared in
    // its escaped form.
    EXPECT_TRUE(log.Contains("StreamVideo: refused video name '" + LogSafe(name) + "'"));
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
  // The children are switched on while the panel itself is still far out of view, so it is ready
  // to be moved in.
  EXPECT_TRUE(ChildrenShown());
  EXPECT_EQ(panel().GetChild(4)->GetComponent<Text>()->text, "About 0");
  EXPECT_EQ(panel().GetChild(5)->GetComponent<Text>()->text, "Title 0");
  EXPECT_TRUE(device_->keepRunningInBackground);
  ASSERT_TRUE(FramesUntilPrepared());
  EXPECT_TRUE(log.Contains("Done Preparing Video"));
  // Prepared but held: playing starts only with PlayVideoOnReady.
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_EQ(panel().localPosition(), kOutOfView);

  stream_->PlayVideoOnReady(); // max_frequency 0, frequency 0: always shows
  EXPECT_TRUE(log.Contains("Stream video frequency 0"));
  EXPECT_TRUE(log.Contains("Done Playing Video"));
  EXPECT_EQ(panel().localPosition(), kInView);
  // The picture shows the player's own texture, so new frames appear without being copied by the
  // panel.
  EXPECT_EQ(stream_->image->texture, player_->texture());
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_TRUE(player_->isLooping);

  // Reaching the end frees the choice; the next stop hides it and moves on.
  for (int i = 0; i < 100 && stream_->isplay; ++i) {
    // At most 100 frames of 1/30 s, about 3.3 s of engine time, with a short real pause in each
    // for the decoder.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine_->Frame(1 / 30.f);
  }
  // The player loops, so isplay cannot mean that the picture is moving: it turns false once the
  // end has been reached, though nothing has stopped the video.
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
  // The roll is drawn from 0 to 3, as Range leaves out its upper bound, and the panel shows only
  // when it equals frequency, here 0: about one time in four.
  config.max_frequency = 4;
  config.frequency = 0;
  stream_->ApplyConfig(config);
  stream_->StopVideo();
  ASSERT_TRUE(FramesUntilPrepared());
  // A second generator with the engine's seed predicts each roll. One extra draw anywhere in the
  // scene would put the two out of step.
  Random expected(kSeed); // nothing else in this scene draws
  expected.Seed(kSeed);
  int shown = 0;
  for (int i = 0; i < 16; ++i) {
    const int roll = expected.Range(0, 4);
    // A shown panel stays in view, so it is moved away before each roll; otherwise one hit would
    // make all later rolls look like hits.
    panel().SetLocalPosition(kOutOfView);
    // A new capture each time, so an earlier line with the same number cannot satisfy the check.
    LogCapture log;
    stream_->PlayVideoOnReady();
    EXPECT_TRUE(log.Contains("Stream video frequency " + std::to_string(roll)));
    EXPECT_EQ(panel().localPosition() == kInView, roll == 0) << "roll " << roll;
    shown += roll == 0;
  }
  // Both outcomes must occur among the 16 rolls, or the comparison in the loop would have tested
  // only one of them. With a fixed seed the result is the same on every run.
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
  // The file exists, so the stop accepts it; that it cannot be decoded shows only after some
  // frames, when isplay is taken back. The wait below therefore runs to its full limit.
  EXPECT_TRUE(stream_->isplay);
  EXPECT_FALSE(FramesUntilPrepared());
  EXPECT_FALSE(stream_->isplay);
  EXPECT_TRUE(log.Contains("StreamVideo: cannot prepare video '" + stream_->url_video + "'"));
  // After the failure, asking for the video must leave the panel where it is.
  stream_->PlayVideoOnReady();
  EXPECT_EQ(panel().localPosition(), kOutOfView);
}

TEST(RateMeNowTest, CountsOnlineWinsAndOpensTheStorePage) {
  auto device = std::make_unique<RecordingDevice>();
  RecordingDevice* d = device.get();
  // Set before the engine is built, so the id is in place whenever RateMeNow asks for it.
  d->packageId = "com.example.cats";
  Engine engine({}, {.device = std::move(device)});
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
  // Going offline stops the count but not the page: the second ActiveRate leaves nTime at 1, while
  // RateUs still opens its address, the second after the one before the first frame.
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
  // Left as it is, the & would begin a second parameter and the # would cut off the rest as a
  // fragment. Each reserved character becomes its code, such as %26 for & and %20 for the space,
  // while letters, digits, dots, underscores and hyphens pass unchanged.
  EXPECT_EQ(storelinks::AndroidDetailsUrl("x&y=1#z /"),
            "https://play.google.com/store/apps/details?id=x%26y%3D1%23z%20%2F");
}
