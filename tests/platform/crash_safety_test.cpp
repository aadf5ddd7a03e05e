// The real game, killed: monkey runs on a data folder's store are stopped with
// SIGKILL again and again on the same folder. After every kill the store opens as it
// is (nothing moved aside) and holds, for every key, the last write the game was told
// was done, or the one it had started after that.
//
// The kills are timed by the game's own writes, not by a fixed clock, so a slow or
// busy machine moves them with the game: most runs are killed once they have started
// writing, either the moment the ack file grows (often between announcing a write and
// being told it is done) or a random while later; some before their first write, at a
// random share of the time the last run took to reach it. Killing goes on until enough kills have
// landed in play that wrote, and enough of them between a write's announcement and its
// acknowledgement, within a bounded number of kills and time.
#include "app/AcknowledgedStore.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "shop/ShopController.h"
#include "support/TestScratch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Kills that must land in play that wrote, and of those, kills that cut a write
// between its announcement and its acknowledgement.
constexpr int kLandedKills = 12, kCutKills = 4;
// Bounds: kills in all, wall time in all, and the wait for one run's first write.
constexpr int kMaxKills = 60;
constexpr auto kMaxTime = std::chrono::seconds(120), kFirstWriteWait = std::chrono::seconds(20);
// A writing run is killed as it announces one of its first kMaxWrites writes, or a
// random time up to kMaxLateSeconds after its first write.
constexpr int kMaxWrites = 4;
constexpr float kMaxLateSeconds = 1.0f;

struct Written {
  StoreWriteLine::Kind kind;
  std::string value;
  bool operator==(const Written&) const = default;
};

struct KeyHistory {
  std::optional<Written> acked;   // the last acknowledged write
  std::optional<Written> started; // announced after it and not acknowledged
};

// Only whole lines count: the kill may cut the last one. `lastIsSet`: the last whole
// line announced a write that was not acknowledged.
std::map<std::string, KeyHistory> ReadAcks(const fs::path& file, int& acks, bool& lastIsSet) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, KeyHistory> keys;
  acks = 0;
  lastIsSet = false;
  size_t begin = 0, end;
  while ((end = text.find('\n', begin)) != std::string::npos) {
    StoreWriteLine line;
    const std::string_view view(text.data() + begin, end - begin);
    begin = end + 1;
    if (!ParseStoreWriteLine(view, line)) {
      ADD_FAILURE() << "unreadable ack line: " << view;
      continue;
    }
    KeyHistory& h = keys[line.key];
    const Written w{line.kind, line.value};
    lastIsSet = line.phase == StoreWriteLine::Phase::Set;
    if (lastIsSet) {
      h.started = w;
    } else {
      h.acked = w;
      h.started.reset();
      ++acks;
    }
  }
  return keys;
}

// True when the store holds what write `w` put there.
bool Holds(Store& store, const std::string& key, const std::optional<Written>& w) {
  if (!w) return false;
  switch (w->kind) {
  case StoreWriteLine::Kind::Int:
    return store.HasKey(key) && std::to_string(store.GetInt(key)) == w->value;
  case StoreWriteLine::Kind::String:
    return store.HasKey(key) && store.GetString(key) == w->value;
  case StoreWriteLine::Kind::Delete:
    return !store.HasKey(key);
  }
  return false;
}

std::string Held(Store& store, const std::string& key) {
  if (!store.HasKey(key)) return "(absent)";
  return "int " + std::to_string(store.GetInt(key)) + " / string " + store.GetString(key).substr(0, 120);
}

std::string Describe(const std::optional<Written>& w) {
  if (!w) return "(none)";
  const char* kinds[] = {"int ", "string ", "deleted"};
  return kinds[static_cast<int>(w->kind)] + w->value.substr(0, 120);
}

pid_t StartMonkey(const fs::path& dir, const fs::path& acks, int run) {
  const std::string data = dir.string(), ackFile = acks.string(), seed = std::to_string(run + 1);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0); // the run forks a worker: the kill takes the group
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execl(CATARENA_BINARY, CATARENA_BINARY, "sim", "--monkey", "--persist", "--data-dir", data.c_str(),
          "--ack-file", ackFile.c_str(), "--matches", "1000000", "--seed", seed.c_str(), "--log-level", "off",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid); // also here, whichever runs first
  return pid;
}

uintmax_t FileSize(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

// Waits until `file` has grown `times` times beyond `size` (updated), or `until`.
// False when the time ran out first.
bool WaitForGrowth(const fs::path& file, uintmax_t& size, int times, Clock::time_point until) {
  while (times > 0) {
    const uintmax_t now = FileSize(file);
    if (now > size) {
      size = now;
      --times;
      continue;
    }
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

TEST(CrashSafety, KilledGameKeepsEveryAcknowledgedWrite) {
  const fs::path dir = testsupport::TestScratchDir();
  const fs::path acks = dir / "acks.log";
  Random random(20261223);
  // Orphaned workers come to this process, so it can wait for them.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int previousAcks = 0, kills = 0, runsWithWrites = 0, cutKills = 0, cutWrites = 0;
  bool coinAcked = false, skinAcked = false;
  const auto start = Clock::now();
  float firstWriteSeconds = 0.5f; // from launch, as last seen

  for (int run = 0; run < kMaxKills && Clock::now() - start < kMaxTime; ++run) {
    if (runsWithWrites >= kLandedKills && cutKills >= kCutKills) break;
    const uintmax_t sizeAtLaunch = FileSize(acks);
    uintmax_t size = sizeAtLaunch;
    const pid_t pid = StartMonkey(dir, acks, run);
    ASSERT_GT(pid, 0);
    const auto launched = Clock::now();
    // A run plays a while before its first write. A third of the runs die in that
    // while (the store being opened, perhaps recovering from the last kill); the
    // others once they write: on a later growth of the ack file, or a while after.
    std::string when;
    if (run % 3 == 2) {
      const float early = random.Range(0.0f, firstWriteSeconds);
      when = std::to_string(early) + " s after the start";
      std::this_thread::sleep_for(std::chrono::duration<float>(early));
    } else if (!WaitForGrowth(acks, size, 1, launched + kFirstWriteWait)) {
      when = "with no write seen";
    } else {
      firstWriteSeconds = std::chrono::duration<float>(Clock::now() - launched).count();
      if (run % 3 == 0) {
        // Lines come in pairs, announcement then acknowledgement: an odd count of
        // growths ends on an announcement, most likely with its write under way.
        const int growths = 2 * random.Range(0, kMaxWrites);
        when = "at growth " + std::to_string(growths + 1) + " of the ack file";
        WaitForGrowth(acks, size, growths,
                      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<float>(kMaxLateSeconds)));
      } else {
        const float late = random.Range(0.0f, kMaxLateSeconds);
        when = std::to_string(late) + " s after the first write";
        std::this_thread::sleep_for(std::chrono::duration<float>(late));
      }
    }
    const float seconds = std::chrono::duration<float>(Clock::now() - launched).count();
    kill(-pid, SIGKILL);
    ++kills;
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "run " << run << " ended by itself before the kill (status " << status << ")";
    // The worker (ours to reap, as subreaper) holds the store until it is gone.
    while (waitpid(-pid, nullptr, 0) > 0 || errno == EINTR) {}

    int count = 0;
    bool cut = false;
    const auto keys = ReadAcks(acks, count, cut);
    if (count > previousAcks) ++runsWithWrites;
    if (cut && FileSize(acks) > sizeAtLaunch) ++cutKills;
    previousAcks = count;
    LogCapture log;
    {
      const auto store = OpenSqliteStore(dir / "settings.db");
      for (const auto& [key, h] : keys) {
        if (h.started) ++cutWrites;
        const bool ok =
            Holds(*store, key, h.acked) || Holds(*store, key, h.started) || (!h.acked && !store->HasKey(key));
        EXPECT_TRUE(ok) << "run " << run << " killed " << when << " (" << seconds << " s), key '" << key
                        << "': store holds " << Held(*store, key) << "; last acknowledged "
                        << Describe(h.acked) << ", then started " << Describe(h.started);
      }
      if (store->HasKey(ShopController::kKeySkin)) {
        ShopController::SkinObject skin;
        EXPECT_TRUE(ShopController::SkinObject::Parse(store->GetString(ShopController::kKeySkin), skin))
            << "run " << run << ": the stored skin record does not read back";
      }
      coinAcked = keys.count(ShopController::kKeyCoin) && keys.at(ShopController::kKeyCoin).acked;
      skinAcked = keys.count(ShopController::kKeySkin) && keys.at(ShopController::kKeySkin).acked;
    }
    for (const std::string& line : log.Lines())
      ADD_FAILURE() << "run " << run << ": opening the store logged: " << line;
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
          << "run " << run << ": the store was moved aside: " << entry.path();
    if (HasFailure()) break;
  }
  // The kills must have landed among writes, some of them inside one, or nothing
  // was tested.
  EXPECT_GE(runsWithWrites, kLandedKills) << "in " << kills << " kills";
  EXPECT_GE(cutKills, kCutKills) << "in " << kills << " kills";
  EXPECT_TRUE(coinAcked);
  EXPECT_TRUE(skinAcked);
  std::printf("%d kills in %.1f s, %d of them during play that wrote, %d between a write's announcement and "
              "its acknowledgement; %d writes cut in all\n",
              kills, std::chrono::duration<double>(Clock::now() - start).count(), runsWithWrites, cutKills,
              cutWrites);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
