/*
 * Checks the settings store from three sides: one contract run against both the in-memory and the
 * SQLite store, what survives on disk across reopening, sharing and kills, and recovery from
 * damaged files. Each test works in a folder of its own. The disk tests drop a store and open
 * another on the same path, so that they see what reached the file and not what the first store
 * held. Tests that fork open the child's store after the fork, because an SQLite connection must
 * not be carried across one.
 */
#include "platform/store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    // current_test_info() is null while no test runs, so a TempFolder can only be built as a
    // fixture member or inside a test body.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // The pid separates test processes running side by side; suite and test name separate the
    // tests within one process.
    std::string name =
        "store_test_" + std::to_string(getpid()) + "_" + test->test_suite_name() + "_" + test->name();
    // An instantiated suite is called "Stores/StoreContract", for example, and its slash would
    // otherwise add a folder level.
    for (char& c : name)
      if (c == '/') c = '_'; // parameterised names
    path_ = fs::path(testing::TempDir()) / name;
    // Clears what an interrupted run with the same pid may have left, so that the test starts
    // empty.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

// Appends to the text of the path: "settings.db" and "-wal" give "settings.db-wal", where the /
// operator would give a child path. The parameter is a copy, so the caller's path stays as it was.
fs::path WithSuffix(fs::path file, const char* suffix) { return file += suffix; }

// Reads raw bytes, nul and whitespace included. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so a store
// opened next sees all the bytes.
void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool Logged(const LogCapture& log, std::string_view part) {
  for (const auto& line : log.Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// --- The contract, on both stores ---------------------------------------------------------------

struct StoreKind {
  // Becomes the last part of the test name, where googletest accepts only letters, digits and
  // underscores.
  const char* name;
  std::function<std::unique_ptr<Store>(const fs::path& folder)> open;
};

class StoreContract : public testing::TestWithParam<StoreKind> {
protected:
  TempFolder folder_;
  // Declared after folder_, so the store opens once the folder exists and closes before the folder
  // is removed.
  std::unique_ptr<Store> store_ = GetParam().open(folder_.path());
};

// Absent keys read as 0 and "", the same as a stored 0 or empty string, so only HasKey tells the
// two apart.
TEST_P(StoreContract, AbsentKeysReadAsDefaults) {
  EXPECT_EQ(store_->GetInt("key_coin"), 0);
  EXPECT_EQ(store_->GetString("player_name"), "");
  EXPECT_FALSE(store_->HasKey("guide"));
  store_->DeleteKey("guide"); // deleting nothing is harmless
  EXPECT_FALSE(store_->HasKey("guide"));
}

TEST_P(StoreContract, ValuesRoundTrip) {
  for (const int value : {0, 1, -1, 250, INT_MIN, INT_MAX}) {
    store_->SetInt("key_coin", value);
    EXPECT_EQ(store_->GetInt("key_coin"), value);
  }
  // The length 10 counts 3 + 1 + 6 bytes; without it the string would stop at the nul and test
  // only "nul".
  const std::string strings[] = {"guided", "", "Mèo Mập 猫 😺 Ωμέγα", std::string("nul\0inside", 10),
                                 std::string(100000, 'x')};
  for (const auto& value : strings) {
    store_->SetString("player_name", value);
    EXPECT_EQ(store_->GetString("player_name"), value);
    EXPECT_TRUE(store_->HasKey("player_name")); // the empty string too
  }
  // Keys are exact.
  store_->SetInt("Key", 1);
  store_->SetInt("key", 2);
  store_->SetInt("", 3);
  EXPECT_EQ(store_->GetInt("Key"), 1);
  EXPECT_EQ(store_->GetInt("key"), 2);
  EXPECT_EQ(store_->GetInt(""), 3);
  EXPECT_FALSE(store_->HasKey("key "));
}

// A key holds one value of one type. The getter of the other type returns its default and converts
// nothing, so 7 reads as "" and not as "7".
TEST_P(StoreContract, ASetReplacesTheOtherType) {
  store_->SetString("k", "text");
  EXPECT_EQ(store_->GetInt("k"), 0);
  store_->SetInt("k", 7);
  EXPECT_EQ(store_->GetInt("k"), 7);
  EXPECT_EQ(store_->GetString("k"), "");
  store_->SetString("k", "back");
  EXPECT_EQ(store_->GetString("k"), "back");
  EXPECT_EQ(store_->GetInt("k"), 0);
}

TEST_P(StoreContract, DeleteKeyRemovesOnlyThatKey) {
  store_->SetString("player_name", "Tom");
  store_->SetInt("key_coin", 5);
  store_->DeleteKey("player_name");
  EXPECT_FALSE(store_->HasKey("player_name"));
  EXPECT_EQ(store_->GetString("player_name"), "");
  EXPECT_EQ(store_->GetInt("key_coin"), 5);
}

// The sum is held within the range of int: INT_MAX - 7 plus 21 would pass the end by 14 and stays
// at INT_MAX, and INT_MIN + 5 minus 10 stays at INT_MIN. INT_MAX plus INT_MIN is -1, in range, and
// must come out exact. A string counts as 0.
TEST_P(StoreContract, AnAdditionAddsToWhatIsHeldAndStopsAtTheEnds) {
  struct Case {
    const char* what;
    std::function<void(Store&)> before;
    int delta, after;
  };
  const Case cases[] = {
      {"absent", [](Store&) {}, 5, 5},
      {"absent, nothing added", [](Store&) {}, 0, 0},
      {"a balance", [](Store& s) { s.SetInt("key_coin", 10); }, -3, 7},
      {"seven short of the largest", [](Store& s) { s.SetInt("key_coin", INT_MAX - 7); }, 21, INT_MAX},
      {"the largest", [](Store& s) { s.SetInt("key_coin", INT_MAX); }, INT_MAX, INT_MAX},
      {"five above the smallest", [](Store& s) { s.SetInt("key_coin", INT_MIN + 5); }, -10, INT_MIN},
      {"the largest, the smallest added", [](Store& s) { s.SetInt("key_coin", INT_MAX); }, INT_MIN, -1},
      {"a string", [](Store& s) { s.SetString("key_coin", "lots"); }, 3, 3},
      {"deleted",
       [](Store& s) {
         s.SetInt("key_coin", 9);
         s.DeleteKey("key_coin");
       },
       4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one store, so each must first lose what the case before it left.
    store_->DeleteKey("key_coin");
    c.before(*store_);
    EXPECT_TRUE(store_->AddInt("key_coin", c.delta));
    EXPECT_EQ(store_->GetInt("key_coin"), c.after);
    // Holds for the case that adds 0 to an absent key too: the addition creates the key.
    EXPECT_TRUE(store_->HasKey("key_coin"));
    // After "lots" plus 3 the key is an integer, and no trace of the string may remain.
    EXPECT_EQ(store_->GetString("key_coin"), "");
  }
}

// The factory runs anew for each test, so no test sees another's values. The last lambda names
// them by store, as in ValuesRoundTrip/Sqlite.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    testing::Values(
        StoreKind{"Memory", [](const fs::path&) { return MakeMemoryStore(); }},
        StoreKind{"Sqlite", [](const fs::path& folder) { return OpenSqliteStore(folder / "settings.db"); }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// --- SQLite on disk -----------------------------------------------------------------------------

class SqliteStoreTest : public testing::Test {
protected:
  TempFolder folder_;
  // Initialised from folder_, which therefore has to be declared first.
  fs::path file_ = folder_.path() / "settings.db";
};

// The inner scope closes the first store, so the second can only answer from the file. An empty
// string must come back as a present key, and a deleted key must stay away.
TEST_F(SqliteStoreTest, ValuesPersistAcrossReopen) {
  {
    auto store = OpenSqliteStore(file_);
    store->SetInt("key_coin", INT_MIN);
    store->SetString("player_name", "Mèo 猫");
    store->SetString("guide", "");
    store->SetInt("gone", 1);
    store->DeleteKey("gone");
  }
  auto store = OpenSqliteStore(file_);
  EXPECT_EQ(store->GetInt("key_coin"), INT_MIN);
  EXPECT_EQ(store->GetString("player_name"), "Mèo 猫");
  EXPECT_TRUE(store->HasKey("guide"));
  EXPECT_FALSE(store->HasKey("gone"));
}

// Two games on one file (a second process, or a second tab's copy of the same data): each
// reads what the other wrote, and each addition adds to it.
TEST_F(SqliteStoreTest, TwoStoresOnOneFileReadAndAddToEachOthersWrites) {
  // Both stay open throughout, so neither may answer from a value it read before the other wrote.
  auto a = OpenSqliteStore(file_), b = OpenSqliteStore(file_);
  a->SetInt("key_coin", 100);
  EXPECT_EQ(b->GetInt("key_coin"), 100);
  ASSERT_TRUE(b->AddInt("key_coin", 21));
  ASSERT_TRUE(a->AddInt("key_coin", 6));
  ASSERT_TRUE(b->AddInt("key_coin", -50));
  // 100 + 21 + 6 - 50 = 77. An addition based on a stale balance would end elsewhere.
  EXPECT_EQ(a->GetInt("key_coin"), 77);
  EXPECT_EQ(b->GetInt("key_coin"), 77);
  b->SetString("player_name", "Tom");
  EXPECT_EQ(a->GetString("player_name"), "Tom");
  a->DeleteKey("player_name");
  EXPECT_FALSE(b->HasKey("player_name"));
  EXPECT_EQ(OpenSqliteStore(file_)->GetInt("key_coin"), 77);
}

TEST_F(SqliteStoreTest, TwoProcessesAddingToOneFileLoseNothing) {
  // Each adds 1, 2, ..., kAdds to the balance, one durable write at a time.
  constexpr int kAdds = 150, kWriters = 2;
  // The temporary store closes at the end of this statement, before the fork, so no child inherits
  // its connection.
  OpenSqliteStore(file_)->SetInt("key_coin", 1000);
  pid_t pids[kWriters];
  for (pid_t& pid : pids) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto store = OpenSqliteStore(file_);
      for (int i = 1; i <= kAdds; ++i) store->AddInt("key_coin", i);
      // A write that met the other's lock waited in memory: saved on the way out.
      _exit(store->Flush() ? 0 : 1);
    }
  }
  for (const pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a writer could not save (status " << status << ")";
  }
  // Each writer adds 150 * 151 / 2 = 11325, so two of them take 1000 to 23650. The increments
  // differ, so a lost one shows in the total.
  EXPECT_EQ(OpenSqliteStore(file_)->GetInt("key_coin"), 1000 + kWriters * kAdds * (kAdds + 1) / 2);
}

// The page copies its folder to IndexedDB file by file, at moments of its own: with a
// rollback journal the file alone holds every write, and nothing lies beside it between writes.
TEST_F(SqliteStoreTest, ARollbackJournalKeepsEveryWriteInTheFileItself) {
  const fs::path copy = folder_.path() / "copy.db";
  {
    auto store = OpenSqliteStore(file_, StoreJournal::Rollback);
    store->SetInt("key_coin", 5);
    store->AddInt("key_coin", 12);
    store->SetString("player_name", "Tom");
    for (const char* sidecar : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(fs::exists(WithSuffix(file_, sidecar))) << sidecar << " beside the file between writes";
    // Copied while the store is still open: a write held anywhere but in the file itself would be
    // missing from the copy.
    fs::copy_file(file_, copy);
  }
  auto copied = OpenSqliteStore(copy, StoreJournal::Rollback);
  // 5 + 12, so both the set and the addition were in the copied file.
  EXPECT_EQ(copied->GetInt("key_coin"), 17);
  EXPECT_EQ(copied->GetString("player_name"), "Tom");
}

// A page saved before kept its progress in a WAL, copied with the file. Opened with a
// rollback journal, the WAL goes into the file; a WAL damaged or lost after that costs nothing.
TEST_F(SqliteStoreTest, AWalBesideTheFileIsFoldedIntoItByARollbackJournal) {
  const fs::path before = folder_.path() / "before";
  {
    // Opened with the default journal, which leaves a -wal beside the file. A clean close would
    // fold it in and remove it, so both files are copied before the scope ends.
    auto store = OpenSqliteStore(before / "settings.db");
    store->SetInt("key_coin", 777);
    store->SetString("player_name", "Mimi");
    // Copied while the game ran, as the page's copies were.
    fs::copy_file(before / "settings.db", file_);
    fs::copy_file(before / "settings.db-wal", WithSuffix(file_, "-wal"));
  }
  // The header of an SQLite WAL takes 32 bytes, so a longer file holds more than the header.
  // Without this check the test could pass with nothing to fold.
  ASSERT_GT(fs::file_size(WithSuffix(file_, "-wal")), 32u) << "the progress is not in the WAL";
  {
    LogCapture log;
    auto store = OpenSqliteStore(file_, StoreJournal::Rollback);
    EXPECT_EQ(store->GetInt("key_coin"), 777);
    EXPECT_EQ(store->problem(), StoreProblem::None);
    EXPECT_TRUE(Logged(log, "WAL"));
  }
  // Checked after the store has closed: from here on the database file alone carries the 777.
  EXPECT_FALSE(fs::exists(WithSuffix(file_, "-wal")));
  struct Damage {
    const char* what;
    std::string bytes;
  };
  // 40 bytes is longer than a WAL header but too short for a page after it. Neither leftover may
  // change the values or cause the good database to be moved aside.
  for (const Damage& d : {Damage{"a torn WAL", std::string(40, 'x')}, Damage{"an empty WAL", ""}}) {
    SCOPED_TRACE(d.what);
    WriteAll(WithSuffix(file_, "-wal"), d.bytes);
    auto store = OpenSqliteStore(file_, StoreJournal::Rollback);
    EXPECT_EQ(store->GetInt("key_coin"), 777);
    EXPECT_EQ(store->GetString("player_name"), "Mimi");
    EXPECT_FALSE(fs::exists(WithSuffix(file_, ".corrupt-1")));
  }
}

TEST_F(SqliteStoreTest, MissingFolderIsCreated) {
  // Neither "a" nor "b" exists yet, so more than one level has to be created.
  const fs::path nested = folder_.path() / "a" / "b" / "settings.db";
  OpenSqliteStore(nested)->SetInt("n", 4);
  EXPECT_EQ(OpenSqliteStore(nested)->GetInt("n"), 4);
}

// Reads the writer's acknowledgements: each is the value it has just stored.
class Acks {
public:
  // The descriptor is borrowed: the test that made the pipe closes it.
  explicit Acks(int fd) : fd_(fd) {}
  // Waits up to `timeoutMs` (-1: for ever) for more; false on end of stream or timeout.
  bool Read(int timeoutMs) {
    pollfd pfd{fd_, POLLIN, 0};
    // poll also wakes when the writing end closes; read then returns 0, which is how end of stream
    // is told apart from new data.
    if (poll(&pfd, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.insert(pending_.end(), buffer, buffer + n);
    // A read may end in the middle of an int. With 4-byte ints and 10 bytes pending, whole is 8:
    // the int at bytes 4 to 7 becomes last_, and the 2 bytes left wait for the next read.
    const size_t whole = pending_.size() / sizeof(int) * sizeof(int);
    if (whole > 0) {
      // Only the newest value is kept, as the writer counts upwards. memcpy is used because the
      // bytes need not be aligned for an int.
      std::memcpy(&last_, pending_.data() + whole - sizeof(int), sizeof(int));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    return true;
  }
  int last() const { return last_; }

private:
  int fd_;
  int last_ = 0;
  std::vector<char> pending_;
};

// A child stores 1, 2, 3 and so on, and sends each number down a pipe once SetInt has returned.
// The parent kills it, drains the pipe and reopens the file, which must hold at least the last
// number received. All rounds use the same file, so each one also opens what the previous kill
// left.
TEST_F(SqliteStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
  // Fixed delays spread over the range keep the test reproducible.
  for (const int delayMs : {50, 90, 130, 170, 200}) {
    SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // If the child kept its own reading end, its writes would not fail once the parent was gone,
      // and it would outlive the test.
      close(fds[0]);
      auto store = OpenSqliteStore(file_);
      // Goes on from the stored count, so the numbers keep rising from round to round. A restart
      // at 1 would overwrite the result of the round before.
      for (int i = store->GetInt("n") + 1;; ++i) {
        store->SetInt("n", i);
        if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
      }
    }
    // The parent's copy of the writing end must go, or the draining loop below would wait for ever
    // for the end of the stream.
    close(fds[1]);
    Acks acks(fds[0]);
    // The clock starts at the first acknowledgement, so the kill lands inside the loop.
    ASSERT_TRUE(acks.Read(10000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      // The cast rounds down, so 0.4 ms left would become a timeout of 0 and spin; adding 1 makes
      // poll wait. Reading all the while also keeps the pipe from filling up and blocking the
      // writer.
      acks.Read(static_cast<int>(left.count()) + 1);
    }
    // SIGKILL cannot be caught, so the child gets no chance to flush or close its store.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that stopped by itself, say after a failed write to the pipe, would prove nothing
    // about kills.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Takes the acknowledgements still in the pipe. Waiting without a limit is fine, as the child
    // is reaped and no writing end remains, so the stream ends.
    while (acks.Read(-1)) {}
    close(fds[0]);
    ASSERT_GT(acks.last(), 0);

    auto store = OpenSqliteStore(file_);
    const int stored = store->GetInt("n");
    // The write in flight when the kill came may or may not have landed.
    EXPECT_GE(stored, acks.last());
    // If the last number received is 57, the file may hold 57, or 58 when the kill fell between
    // storing and sending, but not 59.
    EXPECT_LE(stored, acks.last() + 1);
    EXPECT_FALSE(fs::exists(WithSuffix(file_, ".corrupt-1")));
  }
}

// --- Damaged files ------------------------------------------------------------------------------

std::string GarbageBytes(size_t size) {
  // A linear congruential generator with a fixed seed, so every run gets the same bytes. Unsigned
  // arithmetic wraps without undefined behaviour, and the byte is taken from bit 16 up because the
  // low bits of such a generator repeat quickly.
  std::string bytes(size, '\0');
  unsigned state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// A real database of ours with enough in it to span many pages.
std::string ValidDatabaseBytes(const fs::path& scratch) {
  {
    // The scope closes the store before the file is read, so that what is still in the WAL gets
    // into the returned bytes.
    auto store = OpenSqliteStore(scratch);
    // About 100000 bytes of values, so cutting or overwriting part of the file hits pages in use.
    for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(500, 'v'));
  }
  return ReadAll(scratch);
}

// A database made by running `sql` on `scratch`.
std::string DatabaseBytes(const fs::path& scratch, const char* sql) {
  // Works on whatever scratch holds: a missing file is created, an existing one is changed in
  // place.
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadAll(scratch);
}

struct DamagedCase {
  const char* name;
  std::function<std::string(const fs::path& scratch)> bytes;
  // Whether the file must end up as .corrupt-1. Only the zero-length case says no, as SQLite takes
  // an empty file for a new database.
  bool movedAside;
};

// Takes the folder and file path from SqliteStoreTest and adds only the parameter.
class DamagedFileTest : public SqliteStoreTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, LeadsToAWorkingStore) {
  // Built under another name, so that making the bytes leaves nothing beside the file under test.
  const std::string original = GetParam().bytes(folder_.path() / "scratch.db");
  WriteAll(file_, original);
  // A stale WAL beside a damaged file must not be replayed into the fresh one.
  WriteAll(WithSuffix(file_, "-wal"), GarbageBytes(4096));

  LogCapture log;
  {
    auto store = OpenSqliteStore(file_);
    store->SetInt("key_coin", 42);
    store->SetString("player_name", "Tom");
    // This alone would also pass for a store in memory; the reopened one below shows that the
    // writes reached the file.
    EXPECT_EQ(store->GetInt("key_coin"), 42);
  }
  auto reopened = OpenSqliteStore(file_);
  EXPECT_EQ(reopened->GetInt("key_coin"), 42);
  EXPECT_EQ(reopened->GetString("player_name"), "Tom");

  const fs::path aside = WithSuffix(file_, ".corrupt-1");
  EXPECT_EQ(fs::exists(aside), GetParam().movedAside);
  if (GetParam().movedAside) {
    EXPECT_EQ(ReadAll(aside), original); // kept as found
    EXPECT_TRUE(Logged(log, aside.string()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    testing::Values(DamagedCase{"Garbage", [](const fs::path&) { return GarbageBytes(8192); }, true},
                    DamagedCase{"ShortGarbage", [](const fs::path&) { return std::string("not a db"); },
                                true},
                    DamagedCase{"ZeroLength", [](const fs::path&) { return std::string(); }, false},
                    DamagedCase{"Truncated",
                                [](const fs::path& scratch) {
                                  const std::string bytes = ValidDatabaseBytes(scratch);
                                  // The header still describes the full database, but half of its
                                  // pages are gone.
                                  return bytes.substr(0, bytes.size() / 2);
                                },
                                true},
                    DamagedCase{"GarbageAfterHeader",
                                [](const fs::path& scratch) {
                                  std::string bytes = ValidDatabaseBytes(scratch);
                                  // The first 100 bytes are the SQLite header and stay intact, so
                                  // the file still looks like a database and the damage shows only
                                  // in its pages. The noise fills the rest exactly, leaving the
                                  // size unchanged.
                                  const std::string noise = GarbageBytes(bytes.size() - 100);
                                  return bytes.replace(100, noise.size(), noise);
                                },
                                true},
                    DamagedCase{"SchemaDamaged",
                                [](const fs::path& scratch) {
                                  std::string bytes = ValidDatabaseBytes(scratch);
                                  const auto at = bytes.find("CREATE TABLE kv(");
                                  // Both texts are 12 characters long, so nothing in the file
                                  // shifts and only the stored schema stops parsing. If the text
                                  // were not found, the file would stay sound and the test would
                                  // fail on movedAside.
                                  if (at != std::string::npos) bytes.replace(at, 12, "CREATE TABLX");
                                  return bytes;
                                },
                                true},
                    DamagedCase{"OtherTables",
                                [](const fs::path& scratch) {
                                  // Sound as a database but without the store's table, so SQLite
                                  // itself reports no corruption.
                                  return DatabaseBytes(scratch, "CREATE TABLE prefs(name TEXT, value BLOB)");
                                },
                                true},
                    DamagedCase{"OtherColumns",
                                [](const fs::path& scratch) {
                                  // Here the table name is right and the columns give the file
                                  // away.
                                  return DatabaseBytes(scratch,
                                                       "CREATE TABLE kv(key TEXT PRIMARY KEY, value BLOB);"
                                                       "PRAGMA user_version=1");
                                },
                                true},
                    DamagedCase{"NewerVersion",
                                [](const fs::path& scratch) {
                                  // Called for the file it leaves in scratch; the returned bytes
                                  // are dropped. The next line changes only the version, so sound
                                  // data with a higher number must be moved aside too.
                                  ValidDatabaseBytes(scratch);
                                  return DatabaseBytes(scratch, "PRAGMA user_version=2");
                                },
                                true}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, EarlierCorruptCopiesAreKept) {
  WriteAll(file_, "first");
  // The store closes at once, having moved "first" away. The next write then damages the file
  // again, and the second copy has to take the next number instead of replacing the first.
  OpenSqliteStore(file_);
  WriteAll(file_, "second");
  OpenSqliteStore(file_)->SetInt("n", 1);
  EXPECT_EQ(ReadAll(WithSuffix(file_, ".corrupt-1")), "first");
  EXPECT_EQ(ReadAll(WithSuffix(file_, ".corrupt-2")), "second");
  EXPECT_EQ(OpenSqliteStore(file_)->GetInt("n"), 1);
}

TEST_F(SqliteStoreTest, UnusablePlaceFallsBackToMemory) {
  // A file where the folder should be: nothing can be created or moved there.
  WriteAll(folder_.path() / "blocker", "x");
  // The path runs through a regular file, so creating the folder fails as well as opening the
  // database.
  const fs::path file = folder_.path() / "blocker" / "settings.db";
  LogCapture log;
  auto store = OpenSqliteStore(file);
  ASSERT_NE(store, nullptr);
  store->SetInt("key_coin", 9);
  EXPECT_EQ(store->GetInt("key_coin"), 9);
  EXPECT_TRUE(Logged(log, "in memory"));
  // The 9 lived only in the first store's memory, so another store on the same path starts from
  // the default.
  EXPECT_EQ(OpenSqliteStore(file)->GetInt("key_coin"), 0);
}

} // namespace
