// The settings store when the disk says no: full, read-only, locked, failing. Only a file
// SQLite calls corrupt is moved aside; otherwise the game plays on from the values it read,
// and what it played reaches the file once the file takes writes again. The faults come from
// a VFS that fails the Nth read, write, sync or lock, looped over N through the game's own
// writes: coins from a match, a purchase, the skin record, the name.
#include "../game/MatchFixture.h"
#include "app/AcknowledgedStore.h"
#include "app/desktop/Session.h"
#include "platform/log.h"
#include "platform/store.h"
#include "shop/ItemController.h"
#include "shop/ShopController.h"
#include "support/FaultVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& name) {
  const fs::path path =
      fs::path(testing::TempDir()) / ("store_faults_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

std::vector<fs::path> MovedAside(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
      found.push_back(entry.path());
  return found;
}

int LinesWith(const LogCapture& log, std::string_view part) {
  int n = 0;
  for (const auto& line : log.Lines())
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

// A settings file as a player has it after a few matches, closed cleanly.
void WriteSettings(const fs::path& file) {
  auto store = OpenSqliteStore(file);
  store->SetInt("key_coin", 1000);
  store->SetString("player_name", "Mimi");
  store->SetString("guide", "guided");
}

class StoreFaults : public testing::Test {
protected:
  void SetUp() override {
    folder_ = FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    file_ = folder_ / "settings.db";
    WriteSettings(file_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  fs::path folder_, file_;
};

// --- A store that cannot be written keeps its file --------------------------------------------

TEST_F(StoreFaults, FolderWhereTheWalGoesKeepsTheFileAndSavesOnceItIsGone) {
  const fs::path wal = folder_ / "settings.db-wal";
  fs::create_directory(wal);
  LogCapture log;
  for (int launch = 0; launch < 3; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch));
    auto store = OpenSqliteStore(file_);
    EXPECT_EQ(store->problem(), StoreProblem::CannotOpen);
    EXPECT_EQ(store->GetInt("key_coin"), 1000) << "played on from the values read";
    EXPECT_EQ(store->GetString("player_name"), "Mimi");
    EXPECT_FALSE(store->SetInt("key_coin", 1021));
    EXPECT_EQ(store->GetInt("key_coin"), 1021);
    EXPECT_TRUE(MovedAside(folder_).empty());
  }
  EXPECT_EQ(LinesWith(log, "corrupt"), 0);
  EXPECT_EQ(LinesWith(log, "progress cannot be saved"), 3) << "once a launch";

  auto store = OpenSqliteStore(file_);
  EXPECT_FALSE(store->SetInt("key_coin", 1036));
  EXPECT_FALSE(store->SetString("player_name", "Tom"));
  EXPECT_FALSE(store->DeleteKey("guide"));
  fs::remove(wal);
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(store->problem(), StoreProblem::None);
  store.reset();
  auto reopened = OpenSqliteStore(file_);
  EXPECT_EQ(reopened->problem(), StoreProblem::None);
  EXPECT_EQ(reopened->GetInt("key_coin"), 1036);
  EXPECT_EQ(reopened->GetString("player_name"), "Tom");
  EXPECT_FALSE(reopened->HasKey("guide"));
}

// A full disk at launch: mapping the WAL index needs room, as every write does.
TEST_F(StoreFaults, FullDiskKeepsTheFileAtEveryLaunchAndSavesWhenThereIsRoom) {
  FaultVfs vfs;
  vfs.Arm(FaultVfs::Op::Write, 1, SQLITE_FULL, true);
  LogCapture log;
  for (int launch = 0; launch < 3; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch));
    auto store = OpenSqliteStore(file_);
    EXPECT_EQ(store->GetInt("key_coin"), 1000);
    EXPECT_FALSE(store->SetInt("key_coin", 1015));
    EXPECT_EQ(store->GetInt("key_coin"), 1015);
    EXPECT_EQ(store->problem(), StoreProblem::DiskFull);
  }
  EXPECT_TRUE(MovedAside(folder_).empty()) << "no copy per launch";
  EXPECT_GT(LinesWith(log, "the disk is full"), 0);

  // Room again in the middle of a run: the writes played meanwhile land, in order.
  auto store = OpenSqliteStore(file_);
  EXPECT_FALSE(store->SetInt("key_coin", 1021));
  EXPECT_FALSE(store->SetString("player_name", "Tom"));
  EXPECT_FALSE(store->SetInt("key_coin", 1001));
  vfs.Disarm();
  EXPECT_TRUE(store->Flush());
  store.reset();
  auto reopened = OpenSqliteStore(file_);
  EXPECT_EQ(reopened->GetInt("key_coin"), 1001);
  EXPECT_EQ(reopened->GetString("player_name"), "Tom");
}

// The disk fills during the run: the connection stays, the writes wait for room.
TEST_F(StoreFaults, DiskFillingDuringTheRunKeepsWritesForLater) {
  FaultVfs vfs;
  auto store = OpenSqliteStore(file_);
  ASSERT_TRUE(store->SetInt("key_coin", 1002));
  std::vector<StoreProblem> heard;
  store->SetProblemListener([&](StoreProblem p) { heard.push_back(p); });
  vfs.Arm(FaultVfs::Op::Write, 1, SQLITE_FULL, true);
  EXPECT_FALSE(store->SetInt("key_coin", 1017));
  EXPECT_FALSE(store->SetString("skin_stage", "{\"a\":1}"));
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(heard, std::vector<StoreProblem>{StoreProblem::DiskFull}) << "told once";
  vfs.Disarm();
  EXPECT_TRUE(store->SetInt("rated", 1)) << "the next write saves the waiting ones with it";
  EXPECT_EQ(heard, (std::vector<StoreProblem>{StoreProblem::DiskFull, StoreProblem::None}));
  store.reset();
  auto reopened = OpenSqliteStore(file_);
  EXPECT_EQ(reopened->GetInt("key_coin"), 1017);
  EXPECT_EQ(reopened->GetString("skin_stage"), "{\"a\":1}");
  EXPECT_EQ(reopened->GetInt("rated"), 1);
}

// The page copies the file to lasting storage when it is told writes landed: told once per
// write that reached the file, never for one that is only in memory, and once more when the
// waiting writes are saved.
TEST_F(StoreFaults, WriteListenerHearsOnlyWritesThatReachedTheFile) {
  FaultVfs vfs;
  auto store = OpenSqliteStore(file_);
  int landed = 0;
  store->SetWriteListener([&] { ++landed; });
  ASSERT_TRUE(store->SetInt("key_coin", 1003));
  ASSERT_TRUE(store->SetString("player_name", "Tom"));
  EXPECT_EQ(landed, 2);
  vfs.Arm(FaultVfs::Op::Write, 1, SQLITE_FULL, true);
  EXPECT_FALSE(store->SetInt("key_coin", 1004));
  EXPECT_FALSE(store->DeleteKey("player_name"));
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(landed, 2) << "nothing new is in the file";
  vfs.Disarm();
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(landed, 3) << "the waiting writes land together";
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(landed, 3) << "nothing was waiting";
  store->SetWriteListener(nullptr);
  EXPECT_TRUE(store->SetInt("key_coin", 1005));
  EXPECT_EQ(landed, 3);
}

TEST_F(StoreFaults, ReadOnlyFileIsReadAndKept) {
  FaultVfs vfs;
  vfs.SetReadOnlyDatabases(true);
  LogCapture log;
  auto store = OpenSqliteStore(file_);
  EXPECT_EQ(store->problem(), StoreProblem::ReadOnly);
  EXPECT_EQ(store->GetInt("key_coin"), 1000);
  EXPECT_EQ(store->GetString("player_name"), "Mimi");
  EXPECT_FALSE(store->SetInt("key_coin", 1006));
  EXPECT_TRUE(MovedAside(folder_).empty());
  EXPECT_EQ(LinesWith(log, "read-only"), 1);
  vfs.SetReadOnlyDatabases(false);
  EXPECT_TRUE(store->Flush());
  store.reset();
  EXPECT_EQ(OpenSqliteStore(file_)->GetInt("key_coin"), 1006);
}

// The player is told once, through the device, why progress is not saved.
TEST_F(StoreFaults, SessionToastsOncePerReason) {
  fs::create_directory(folder_ / "settings.db-wal");
  AppOptions options;
  options.dataDir = folder_.string();
  SessionSetup session = MakeSession(options, 1, nullptr);
  ASSERT_TRUE(session.engine) << session.error;
  Store& store = session.engine->store();
  store.SetInt("key_coin", 3);
  store.SetInt("key_coin", 4);
  auto& toasts = static_cast<RecordingDevice&>(session.engine->device()).toasts;
  EXPECT_EQ(toasts, std::vector<std::string>{"Progress cannot be saved: the settings file cannot be opened"});

  FaultVfs vfs;
  vfs.Arm(FaultVfs::Op::Write, 1, SQLITE_FULL, true);
  fs::remove(folder_ / "settings.db-wal");
  store.Flush();
  store.SetInt("key_coin", 5);
  EXPECT_EQ(toasts.back(), "Progress cannot be saved: the disk is full");
  EXPECT_EQ(toasts.size(), 2u);
}

// --- Locks: wait, retry, and acknowledge only what is in the file ------------------------------

struct AckLine {
  std::string phase, key, value;
};

std::vector<AckLine> ReadAcks(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<AckLine> lines;
  std::string text;
  while (std::getline(in, text)) {
    StoreWriteLine line;
    if (!ParseStoreWriteLine(text, line)) {
      ADD_FAILURE() << "unreadable ack line: " << text;
      continue;
    }
    lines.push_back({line.phase == StoreWriteLine::Phase::Ack ? "ack" : "set", line.key, line.value});
  }
  return lines;
}

bool Acked(const std::vector<AckLine>& lines, const std::string& key, const std::string& value) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const AckLine& l) { return l.phase == "ack" && l.key == key && l.value == value; });
}

// Another program's connection that holds the write lock until released.
class LockHolder {
public:
  explicit LockHolder(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~LockHolder() {
    Release();
    sqlite3_close(db_);
  }
  bool locked() const { return locked_; }
  void Release() {
    if (locked_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    locked_ = false;
  }

private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

TEST_F(StoreFaults, WriteUnderAnotherProgramsLockIsAcknowledgedOnlyOnceSaved) {
  const fs::path acks = folder_ / "acks.log";
  auto store = MakeAcknowledgedStore(OpenSqliteStore(file_), acks);
  LockHolder holder(file_);
  ASSERT_TRUE(holder.locked());
  EXPECT_FALSE(store->SetInt("key_coin", 1021));
  EXPECT_EQ(store->GetInt("key_coin"), 1021);
  EXPECT_FALSE(Acked(ReadAcks(acks), "key_coin", "1021")) << "database is locked: not saved";
  EXPECT_EQ(store->problem(), StoreProblem::Busy);

  holder.Release();
  EXPECT_TRUE(store->SetString("player_name", "Tom"));
  const auto lines = ReadAcks(acks);
  EXPECT_TRUE(Acked(lines, "key_coin", "1021")) << "saved with the next write";
  EXPECT_TRUE(Acked(lines, "player_name", "Tom"));
  store.reset();
  auto reopened = OpenSqliteStore(file_);
  EXPECT_EQ(reopened->GetInt("key_coin"), 1021);
  EXPECT_EQ(reopened->GetString("player_name"), "Tom");
}

TEST_F(StoreFaults, ABriefLockIsWaitedOut) {
  auto store = OpenSqliteStore(file_);
  LockHolder holder(file_);
  ASSERT_TRUE(holder.locked());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.Release();
  });
  EXPECT_TRUE(store->SetInt("key_coin", 1015));
  release.join();
  EXPECT_EQ(store->problem(), StoreProblem::None);
}

// --- Fault injection through the game's own writes --------------------------------------------

struct FaultKind {
  FaultVfs::Op op;
  int code;
  bool persistent;
  const char* name;
};

// Faults that pass (a hiccup) and faults that stay (a full or read-only disk). A read or lock
// that keeps failing is a disk that cannot be read at all, which is not this test's subject.
const FaultKind kKinds[] = {
    {FaultVfs::Op::Read, SQLITE_IOERR_READ, false, "read IOERR"},
    {FaultVfs::Op::Write, SQLITE_IOERR_WRITE, false, "write IOERR"},
    {FaultVfs::Op::Write, SQLITE_FULL, false, "write FULL"},
    {FaultVfs::Op::Write, SQLITE_READONLY, false, "write READONLY"},
    {FaultVfs::Op::Sync, SQLITE_IOERR_FSYNC, false, "sync IOERR"},
    {FaultVfs::Op::Lock, SQLITE_BUSY, false, "lock BUSY"},
    {FaultVfs::Op::Lock, SQLITE_IOERR_LOCK, false, "lock IOERR"},
    {FaultVfs::Op::Write, SQLITE_FULL, true, "write FULL from then on"},
    {FaultVfs::Op::Write, SQLITE_READONLY, true, "write READONLY from then on"},
    {FaultVfs::Op::Sync, SQLITE_IOERR_FSYNC, true, "sync IOERR from then on"},
};

struct KeyHistory {
  std::optional<std::string> acked;   // the last acknowledged value ("" with deleted)
  std::optional<std::string> started; // announced after it, not acknowledged
};

std::map<std::string, KeyHistory> Histories(const fs::path& acks) {
  std::map<std::string, KeyHistory> keys;
  for (const AckLine& line : ReadAcks(acks)) {
    KeyHistory& h = keys[line.key];
    if (line.phase == "set") {
      h.started = line.value;
    } else {
      h.acked = line.value;
      h.started.reset();
    }
  }
  return keys;
}

// The value a store holds for the game's keys, as the ack file writes it.
std::string Held(Store& store, const std::string& key) {
  if (!store.HasKey(key)) return "(absent)";
  return key == "key_coin" || key == "player_skin" ? std::to_string(store.GetInt(key)) : store.GetString(key);
}

class GameWrites : public MatchFixture {
protected:
  void SetUp() override {
    MatchFixture::SetUp();
    folder_ = FreshFolder("game_writes");
    seed_ = folder_ / "seed.db";
    WriteSettings(seed_);
  }
  void TearDown() override {
    MatchFixture::TearDown();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  ShopController& shop() const { return *controller()->shopController->GetComponent<ShopController>(); }

  // A run from launch: a match's coins, the name, a purchase, wearing it and taking it off.
  void PlaySequence() {
    Boot();
    hud().UpdateUiGameEnd(1, 3);
    engine->QueueTextEdit(hud().inputTextStart, "Tom");
    Step();
    controller()->OpenShop();
    Step();
    ShopController& s = shop();
    s.listItemObj[1][1]->GetComponent<ItemController>()->btnItemClicked();
    s.UnlockSkin();
    s.listItemObj[1][1]->GetComponent<ItemController>()->btnItemClicked();
    controller()->CloseShop();
    Step(3);
  }

  // One run with the fault armed; returns whether it ran (`what` names it).
  void RunOnce(FaultVfs& vfs, const FaultKind* kind, int nth, const std::string& what) {
    SCOPED_TRACE(what);
    const fs::path dir = folder_ / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(seed_, dir / "settings.db");
    const fs::path file = dir / "settings.db", acks = dir / "acks.log";
    LogCapture log;
    if (kind)
      vfs.Arm(kind->op, nth, kind->code, kind->persistent);
    else
      vfs.Disarm();
    vfs.ResetCounts();
    MakeEngine(MakeAcknowledgedStore(OpenSqliteStore(file), acks));
    PlaySequence();

    // The game kept running on the values it played.
    ASSERT_NE(controller(), nullptr);
    Store& store = engine->store();
    const int price = shop().listPrice[1][1];
    EXPECT_EQ(store.GetInt("key_coin"), 1000 + 21 - price);
    EXPECT_EQ(store.GetString("player_name"), "Tom");
    ShopController::SkinObject skin;
    ASSERT_TRUE(ShopController::SkinObject::Parse(store.GetString("skin_stage"), skin));
    EXPECT_EQ(skin.listSkinComponent[1].listBought, std::vector<int>{1});
    EXPECT_FALSE(skin.listSkinComponent[1].isUse);
    std::map<std::string, std::string> played;
    for (const char* key : {"key_coin", "player_name", "skin_stage", "guide", "player_skin"})
      played[key] = Held(store, key);
    counts_ = {vfs.count(FaultVfs::Op::Read), vfs.count(FaultVfs::Op::Write), vfs.count(FaultVfs::Op::Sync),
               vfs.count(FaultVfs::Op::Lock)};
    if (kind) {
      EXPECT_GT(vfs.failures(), 0) << "the fault was never reached";
    }
    vfs.Disarm();

    // What another launch would find now: every acknowledged write, or a later one.
    {
      auto reader = OpenSqliteStore(file);
      for (const auto& [key, h] : Histories(acks)) {
        const std::string held = Held(*reader, key);
        const auto matches = [&](const std::optional<std::string>& v) {
          return v && (held == *v || (v->empty() && held == "(absent)"));
        };
        EXPECT_TRUE(matches(h.acked) || matches(h.started) || !h.acked)
            << key << ": holds " << held << ", acknowledged " << h.acked.value_or("(none)");
      }
      if (reader->HasKey("skin_stage")) {
        ShopController::SkinObject stored;
        EXPECT_TRUE(ShopController::SkinObject::Parse(reader->GetString("skin_stage"), stored))
            << "torn record";
      }
    }
    // Once the file takes writes again, everything played reaches it.
    EXPECT_TRUE(store.Flush());
    engine.reset();
    auto reopened = OpenSqliteStore(file);
    for (const auto& [key, value] : played) EXPECT_EQ(Held(*reopened, key), value) << key;
    EXPECT_TRUE(MovedAside(dir).empty());
    EXPECT_EQ(LinesWith(log, "corrupt"), 0);
  }

  fs::path folder_, seed_;
  std::array<int, FaultVfs::kOps> counts_{};
};

// Every injection point with CATARENA_STORE_FAULTS=all (scripts/store-faults.sh), a spread of
// them otherwise.
TEST_F(GameWrites, EveryInjectedFaultLeavesAPlayingGameAndNoLostAcknowledgedWrite) {
  const char* env = std::getenv("CATARENA_STORE_FAULTS");
  const bool all = env && std::string(env) == "all";
  constexpr int kPointsPerKind = 10;
  FaultVfs vfs;
  RunOnce(vfs, nullptr, 0, "no fault");
  ASSERT_FALSE(HasFailure());
  const auto totals = counts_;
  int points = 0;
  for (const FaultKind& kind : kKinds) {
    const int total = totals[static_cast<size_t>(kind.op)];
    ASSERT_GT(total, 0) << OpName(kind.op);
    const int step = all ? 1 : std::max(1, total / kPointsPerKind);
    for (int nth = 1; nth <= total; nth += step) {
      RunOnce(vfs, &kind, nth, std::string(kind.name) + " at " + OpName(kind.op) + " " + std::to_string(nth));
      ++points;
      if (HasFailure()) break;
    }
    if (HasFailure()) break;
  }
  std::printf("store faults: %d injection points run (reads %d, writes %d, syncs %d, locks %d a run)%s\n",
              points, totals[0], totals[1], totals[2], totals[3],
              all ? "" : "; CATARENA_STORE_FAULTS=all runs every one");
}

} // namespace
