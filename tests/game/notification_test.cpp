/*
 * Checks the reminders scheduled when the app pauses and the desktop code that delivers them. The
 * first fixture runs the Notification behaviour in an Engine whose RecordingDevice keeps the
 * requests in a list, so pausing and resuming can be judged without showing anything. The
 * DesktopNotifier tests then go outwards in steps: the argument lists alone, the detached
 * scheduler against a stub notify-send, and a whole game process on a private session bus. For
 * that last step the test binary runs itself again, and an environment variable tells the second
 * process to play the game.
 */
#include "platform/engine.h"
#include "platform/sdl/DesktopDevice.h"
#include "platform/sdl/Notifier.h"
#include "platform/sdl/NotifierCommand.h"
#include "reengage/Notification.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
struct Expected {
  long delay;
  const char* title;
  const char* message;
};
// Delays are in seconds: 86400 is 1 day, 259200 is 3, 604800 is 7 and 1209600 is 14. ExpectTheFour
// compares by index, so the order here is the order of scheduling, and the space that ends the
// first title is part of the expected text.
constexpr Expected kFour[] = {
    {86400, "Hi. How are you today? ", "The cats miss you and we miss you, too"},
    {259200, "Gorgeous. Where are you?", "The cats miss you and we miss you, too"},
    {604800, "Hey, It's been a long time", "We miss the time we play together, hooman."},
    {1209600, "Hey, Come Back!", "We miss the time we play together, hooman."},
};

class NotificationTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto device = std::make_unique<RecordingDevice>();
    // The pointer is taken before the move, since the engine owns the device afterwards; it is
    // good only while engine_ lives.
    device_ = device.get();
    engine_ = std::make_unique<Engine>(EngineConfig{}, nullptr, std::move(device));
    engine_->scenes().Register(0, "n",
                               [](Scene& s) { s.CreateRoot("Notification")->AddComponent<Notification>(); });
    engine_->scenes().LoadSceneNow(0);
    engine_->Frame(1 / 60.f);
  }
  // A failed ASSERT here leaves only this helper, and the calling test goes on. The size is
  // checked first because the loop indexes four entries.
  void ExpectTheFour() const {
    ASSERT_EQ(device_->scheduled.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const auto& n = device_->scheduled[i];
      EXPECT_EQ(n.delaySeconds, kFour[i].delay);
      EXPECT_EQ(n.title, kFour[i].title);
      EXPECT_EQ(n.message, kFour[i].message);
      EXPECT_EQ(n.ticker, kFour[i].message);
      EXPECT_TRUE(n.sound && n.vibrate && n.lights);
      EXPECT_EQ(n.smallIcon, "message");
      EXPECT_EQ(n.smallIconColor, (std::array<float, 4>{1, 1, 1, 1}));
      // Ids differ from one pause to the next, so only their sign can be checked.
      EXPECT_GE(n.id, 0);
    }
  }
  std::unique_ptr<Engine> engine_;
  RecordingDevice* device_ = nullptr;
};
} // namespace

TEST_F(NotificationTest, PauseSchedulesTheFourAndResumeCancelsThem) {
  engine_->PauseApp(true);
  ExpectTheFour();
  engine_->PauseApp(false);
  EXPECT_TRUE(device_->scheduled.empty());
  engine_->PauseApp(true);
  ExpectTheFour(); // only the second pause's four
  engine_->PauseApp(false);
  engine_->PauseApp(false); // already running: nothing to hear
  EXPECT_TRUE(device_->scheduled.empty());
  // Two real resumes, two cancellations: the third PauseApp(false) finds the app running and must
  // not add one.
  EXPECT_EQ(device_->cancelAllCount, 2);
}

// ------------------------------------------------------------------ desktop backend

TEST(DesktopNotifierTest, TextsReachNotifySendAsSingleArguments) {
  NotificationRequest r;
  // The leading "-v" would be read as an option if no "--" came before it, and the rest would run
  // as commands if a shell ever saw it.
  r.title = "-v $(touch /tmp/pwned) `id`";
  r.message = "line one\n'quoted' \"double\" ; rm -rf ~";
  r.smallIcon = "message";
  r.id = 1234;
  r.delaySeconds = 86400;
  const auto args = DesktopNotifier::NotifySendArgs(r);
  // Guards the size() - 3 below, which would wrap round on a shorter list.
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[args.size() - 3], "--");
  EXPECT_EQ(args[args.size() - 2], r.title);
  EXPECT_EQ(args.back(), r.message);
  EXPECT_EQ(args[1], "--urgency=normal");
  EXPECT_EQ(args[2], "--icon=mail-message-new");

  const auto run = DesktopNotifier::SystemdRunArgs(r, "/usr/bin/notify-send");
  EXPECT_EQ(run[0], "systemd-run");
  // The request's id, 1234, ends the unit name, and its delay is passed on in seconds.
  EXPECT_NE(std::find(run.begin(), run.end(), "--unit=catarena-notify-1234"), run.end());
  EXPECT_NE(std::find(run.begin(), run.end(), "--on-active=86400s"), run.end());
  EXPECT_EQ(run.back(), r.message);

  // The title has a single line in the pending entry, so its line break becomes a space; the
  // message comes last and keeps its own.
  r.title = "two\nlines";
  EXPECT_EQ(DesktopNotifier::PendingEntry(r, 99),
            "99\nnormal\nmail-message-new\n1\ntwo lines\nline one\n'quoted' \"double\" ; rm -rf ~\n");
}

namespace {
// A stand-in notify-send on PATH that records its arguments, one per line.
class StubNotifySend : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("catarena-notify-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    log_ = dir_ / "calls";
    // The stub ends each call with a "---" line, which the test waits for. The stream is a
    // temporary, so the script is closed and complete before its permissions are set.
    std::ofstream(dir_ / "bin" / "notify-send")
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << log_.string()
        << "'\necho --- >> '" << log_.string() << "'\n";
    fs::permissions(dir_ / "bin" / "notify-send", fs::perms::owner_all);
    oldPath_ = std::getenv("PATH");
    // The stub's folder goes first, ahead of any installed notify-send.
    setenv("PATH", (dir_.string() + "/bin:" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    // The scheduler we started, if it is still waiting.
    std::ifstream pidFile(dir_ / "data" / "scheduler.lock" / "pid");
    // Stays 0 when there is no readable pid file, and then nothing is signalled. The group must be
    // above 1 because kill(-1) would reach every process the user may signal.
    long pid = 0;
    // Its own process group holds it and its sleep.
    if (pidFile >> pid && pid > 0)
      if (const pid_t group = getpgid(static_cast<pid_t>(pid)); group > 1) kill(-group, SIGTERM);
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Gives an empty string until the stub has been called, as the log does not exist yet.
  std::string Calls() const {
    std::ifstream in(log_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path dir_, log_;
  std::string oldPath_;
};
} // namespace

TEST_F(StubNotifySend, DetachedSchedulerFiresAndCancelRemovesOnlyOurs) {
  DesktopNotifier notifier(dir_ / "data", DesktopNotifier::Backend::Detached);
  fs::create_directories(dir_ / "data");
  // Lies among the scheduler's files but lacks the "catarena-notify-" prefix, so CancelAll must
  // leave it.
  std::ofstream(dir_ / "data" / "someone-else.pending") << "0\n";
  NotificationRequest soon;
  soon.id = 1;
  soon.delaySeconds = 1;
  soon.title = "Soon $(id)";
  soon.message = "body; `id`";
  soon.smallIcon = "message";
  NotificationRequest later = soon;
  later.id = 2;
  later.delaySeconds = 3600;
  notifier.Schedule(soon);
  notifier.Schedule(later);
  // Waits up to 100 times 100 ms, about 10 s, for the reminder due after 1 s; the one due after
  // 3600 s stays pending.
  for (int i = 0; i < 100 && Calls().find("---") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Exactly one call, with $(id) and the backquotes still plain text.
  EXPECT_EQ(Calls(), "--app-name=catarena\n--urgency=normal\n--icon=mail-message-new\n"
                     "--hint=string:sound-name:message-new-instant\n--\nSoon $(id)\nbody; `id`\n---\n");
  EXPECT_TRUE(fs::exists(dir_ / "data" / "catarena-notify-2.pending"));
  notifier.CancelAll();
  EXPECT_FALSE(fs::exists(dir_ / "data" / "catarena-notify-2.pending"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "someone-else.pending"));
}

// The real path: the game process schedules and exits; a notification daemon on a
// private session bus later receives the Notify call.
TEST(DesktopNotifierIntegration, ShownAfterTheGameHasExited) {
  // Set only by the script below, which starts this binary again with a filter for this one test.
  if (const char* dir = std::getenv("CATARENA_NOTIFY_CHILD")) {
    // The "game": schedule through the desktop device and leave at once.
    DesktopDevice::Options o;
    o.dataDir = dir;
    DesktopDevice device(o);
    NotificationRequest r;
    r.id = 4242;
    r.delaySeconds = 2;
    r.title = "Hi. How are you today? ";
    r.message = "The cats miss you and we miss you, too";
    r.smallIcon = "message";
    device.ScheduleNotification(r);
    // Ends the process without destructors or exit handlers, so the reminder has to outlive it;
    // the 0 becomes "exited 0" in the script's game file.
    std::_Exit(0);
  }
  for (const char* tool : {"xvfb-run", "dbus-run-session", "dunst", "dbus-monitor", "notify-send"})
    if (notifier::FindProgram(tool).empty()) GTEST_SKIP() << tool << " not installed";
  const fs::path dir = fs::temp_directory_path() / ("catarena-notify-it-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The sleep lets the daemon and the monitor start before the game runs. The loop then looks for
  // the message up to 120 times, 0.1 s apart, about 12 s for a reminder due after 2.
  const char* script = R"sh(
dir=$1; self=$2
dunst >/dev/null 2>&1 & daemon=$!
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" > "$dir/monitor" 2>&1 & monitor=$!
sleep 1
CATARENA_NOTIFY_CHILD="$dir/data" "$self" --gtest_filter=DesktopNotifierIntegration.ShownAfterTheGameHasExited >/dev/null 2>&1
echo "exited $?" > "$dir/game"
i=0
while [ $i -lt 120 ] && ! grep -q "miss you" "$dir/monitor"; do sleep 0.1; i=$((i+1)); done
kill $monitor $daemon 2>/dev/null
)sh";
  std::string output;
  // With sh -c the word after the script is $0, so "it" fills that place and the folder and this
  // binary's path become $1 and $2.
  const int rc = notifier::RunCommand({"xvfb-run", "-a", "dbus-run-session", "--", "sh", "-c", script, "it",
                                       dir.string(), fs::read_symlink("/proc/self/exe").string()},
                                      &output, 25.0);
  std::ifstream game(dir / "game"), monitor(dir / "monitor");
  const std::string gameLine((std::istreambuf_iterator<char>(game)), std::istreambuf_iterator<char>());
  const std::string seen((std::istreambuf_iterator<char>(monitor)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rc, 0) << output;
  EXPECT_EQ(gameLine, "exited 0\n");
  EXPECT_NE(seen.find("member=Notify"), std::string::npos) << seen;
  EXPECT_NE(seen.find("string \"Hi. How are you today? \""), std::string::npos) << seen;
  EXPECT_NE(seen.find("string \"The cats miss you and we miss you, too\""), std::string::npos) << seen;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
