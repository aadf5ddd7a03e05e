#include "platform/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

namespace {

using Value = std::variant<int, std::string>;

// A coin total and what is added to it, as a 32-bit int that stops at the ends of its range.
int SaturatedSum(int64_t value, int64_t delta) {
  return static_cast<int>(std::clamp<int64_t>(value + delta, INT_MIN, INT_MAX));
}

int IntOf(const std::optional<Value>& value) {
  const int* i = value ? std::get_if<int>(&*value) : nullptr;
  return i ? *i : 0;
}

// ---------------------------------------------------------------------------------------------
// In memory

class MemoryStore final : public Store {
public:
  int GetInt(std::string_view key) override {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : 0;
  }

  bool SetInt(std::string_view key, int value) override {
    Put(key, value);
    return true;
  }

  bool AddInt(std::string_view key, int delta) override {
    Put(key, SaturatedSum(GetInt(key), delta));
    return true;
  }

  std::string GetString(std::string_view key) override {
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
  }

  bool SetString(std::string_view key, std::string_view value) override {
    Put(key, std::string(value));
    return true;
  }

  bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }

  bool DeleteKey(std::string_view key) override {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    return true;
  }

private:
  void Put(std::string_view key, Value value) {
    const auto it = values_.find(key);
    if (it != values_.end())
      it->second = std::move(value);
    else
      values_.emplace(std::string(key), std::move(value));
  }

  std::map<std::string, Value, std::less<>> values_;
};

// ---------------------------------------------------------------------------------------------
// SQLite

constexpr int kSchemaVersion = 1;
// How long a write waits for another program's lock before it is queued for later.
constexpr int kBusyTimeoutMs = 1000;
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Leaves a shared statement ready for its next use, whichever way the call ends.
class StmtUse {
public:
  explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StmtUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StmtUse(const StmtUse&) = delete;
  StmtUse& operator=(const StmtUse&) = delete;

private:
  sqlite3_stmt* stmt_;
};

// Text is bound with its length: embedded NULs survive and an empty view is "" rather than NULL.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
  return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

// Values as the game played them: the file's rows as last read, with every write applied.
using Values = std::map<std::string, Value, std::less<>>;

// A write that has not reached the file yet: a set (no value is a delete), or an addition to
// whatever the file holds when it is saved.
struct PendingWrite {
  std::string key;
  std::optional<Value> value;
  bool add = false;
  int64_t delta = 0; // with `add`; kept within reach of every sum's saturation
};

// How an open went. Only Corrupt moves the file aside; Unwritable keeps it and plays on.
enum class OpenOutcome { Ready, Corrupt, Unwritable };

// The connection is declared first so it closes last, after its statements: a failed open is
// then fully closed before its file is moved.
struct Opened {
  Db db;
  Stmt setInt;
  Stmt setString;
  Stmt remove;
  Stmt addInt;
  Stmt get;
  Stmt begin;
  Stmt commit;
  Stmt rollback;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a one-row query; false when it fails or yields no row.
bool QueryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
  const Stmt stmt(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
  out.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
  return true;
}

bool QueryInt(sqlite3* db, const char* sql, int& out) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
  const Stmt stmt(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return false;
  out = sqlite3_column_int(raw, 0);
  return true;
}

enum class Schema { Ours, Empty, Foreign, Unreadable };

// Only our table at our version is trusted; other tables, columns or versions mean the file is
// not a settings file this build can read.
Schema ReadSchema(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", -1, &raw,
                         nullptr) != SQLITE_OK)
    return Schema::Unreadable;
  Stmt objects(raw);
  std::vector<std::string> names;
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
    names.push_back(std::string(type ? type : "") + " " + (name ? name : ""));
  }
  if (rc != SQLITE_DONE) return Schema::Unreadable;
  objects.reset();

  int version = -1;
  if (!QueryInt(db, "PRAGMA user_version", version)) return Schema::Unreadable;
  if (names.empty() && version == 0) return Schema::Empty;
  if (names != std::vector<std::string>{"table kv"} || version != kSchemaVersion) return Schema::Foreign;

  if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('kv') ORDER BY cid", -1, &raw,
                         nullptr) != SQLITE_OK)
    return Schema::Unreadable;
  const Stmt columns(raw);
  std::vector<std::string> found;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
    found.push_back(std::string(name ? name : "") + " " + (type ? type : "") + " " +
                    std::to_string(sqlite3_column_int(raw, 2)));
  }
  if (rc != SQLITE_DONE) return Schema::Unreadable;
  const std::vector<std::string> expected = {"key TEXT 1", "type INTEGER 0", "ival INTEGER 0", "sval TEXT 0"};
  return found == expected ? Schema::Ours : Schema::Foreign;
}

// The value of a row whose type, ival and sval are columns `at`, `at + 1` and `at + 2`, into
// `out` (a string keeps its buffer). False for a value edited from outside to something this
// build cannot hold: it is skipped rather than wrapped around.
bool RowValue(sqlite3_stmt* row, int at, Value& out) {
  const int type = sqlite3_column_int(row, at);
  if (type == kTypeInt) {
    const sqlite3_int64 value = sqlite3_column_int64(row, at + 1);
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
  }
  if (type != kTypeString) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, at + 2));
  const size_t size = static_cast<size_t>(sqlite3_column_bytes(row, at + 2));
  if (auto* held = std::get_if<std::string>(&out))
    held->assign(text ? text : "", size);
  else
    out = std::string(text ? text : "", size);
  return true;
}

// Every row of ours.
bool LoadValues(sqlite3* db, Values& out) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, ival, sval FROM kv", -1, &raw, nullptr) != SQLITE_OK)
    return false;
  const Stmt rows(raw);
  Values values;
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    std::string name(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
    Value value;
    if (RowValue(raw, 1, value)) values.emplace(std::move(name), std::move(value));
  }
  if (rc != SQLITE_DONE) return false;
  out = std::move(values);
  return true;
}

bool Prepare(sqlite3* db, const char* sql, Stmt& out) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) return false;
  out.reset(raw);
  return true;
}

// Byte 18 of an SQLite file's header: the file format write version (1 legacy, 2 WAL).
int HeaderWriteVersion(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return 0;
  unsigned char header[19] = {};
  const size_t n = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  return n == sizeof header ? header[18] : 0;
}

bool IsCorruption(int code) {
  code &= 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

StoreProblem ProblemOf(int code) {
  switch (code & 0xff) {
  case SQLITE_OK:
  case SQLITE_DONE:
    return StoreProblem::None;
  case SQLITE_FULL:
    return StoreProblem::DiskFull;
  case SQLITE_READONLY:
  case SQLITE_PERM:
  case SQLITE_AUTH:
    return StoreProblem::ReadOnly;
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return StoreProblem::Busy;
  case SQLITE_CANTOPEN:
    return StoreProblem::CannotOpen;
  case SQLITE_CORRUPT:
  case SQLITE_NOTADB:
    return StoreProblem::Damaged;
  default:
    return StoreProblem::Io;
  }
}

// Why an open did not give a writable store: the code decides what happens to the file.
struct OpenError {
  int code = SQLITE_OK;
  std::string why;
};

// The code an integrity check's report stands for; the report is put on one log line.
int IntegrityProblem(std::string& report) {
  // A page the check could not read ("unable to get the page. error code=266") is the
  // disk failing, not the file: only a page SQLite read and found wrong is corruption.
  const size_t at = report.find("error code=");
  const int code = at == std::string::npos ? SQLITE_CORRUPT : std::atoi(report.c_str() + at + 11);
  for (char& c : report)
    if (c == '\n') c = ';';
  return code == SQLITE_OK ? SQLITE_CORRUPT : code;
}

// The one table of a new file.
bool CreateTable(sqlite3* raw) {
  static_assert(kSchemaVersion == 1 && kTypeInt == 0 && kTypeString == 1,
                "keep the SQL below in step with these");
  return Exec(raw, "BEGIN IMMEDIATE;"
                   "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL,"
                   " type INTEGER NOT NULL, ival INTEGER, sval TEXT)"
                   " WITHOUT ROWID;"
                   "PRAGMA user_version=1;"
                   "COMMIT;");
}

// The statements a store runs, prepared once; false when one does not compile.
bool PrepareStatements(sqlite3* raw, Opened& result) {
  // A set replaces whatever the key held, whatever its type.
  return Prepare(raw, "INSERT OR REPLACE INTO kv(key, type, ival, sval) VALUES(?1, 0, ?2, NULL)",
                 result.setInt) &&
         Prepare(raw, "INSERT OR REPLACE INTO kv(key, type, ival, sval) VALUES(?1, 1, NULL, ?2)",
                 result.setString) &&
         Prepare(raw, "DELETE FROM kv WHERE key = ?1", result.remove) &&
         // An addition reads the row in the statement that writes it: one transaction of the file's
         // own, so a change another connection made just before is added to, not written over.
         // What a read would not take for an int (Get below) counts as 0.
         Prepare(
             raw,
             "INSERT INTO kv(key, type, ival, sval)"
             " VALUES(?1, 0, MAX(-2147483648, MIN(2147483647, ?2)), NULL)"
             " ON CONFLICT(key) DO UPDATE SET type = 0, sval = NULL, ival = MAX(-2147483648, MIN(2147483647,"
             "  (CASE WHEN type = 0 AND CAST(ival AS INTEGER) BETWEEN -2147483648 AND 2147483647"
             "   THEN CAST(ival AS INTEGER) ELSE 0 END) + ?2))"
             " RETURNING ival",
             result.addInt) &&
         Prepare(raw, "SELECT type, ival, sval FROM kv WHERE key = ?1", result.get) &&
         Prepare(raw, "BEGIN IMMEDIATE", result.begin) && Prepare(raw, "COMMIT", result.commit) &&
         Prepare(raw, "ROLLBACK", result.rollback);
}

// Opens `file` for reading and writing. The values are read before anything is written, and
// are kept in `values` (with `read` set) even when the file then turns out to be unwritable.
OpenOutcome TryOpen(const std::filesystem::path& file, StoreJournal journal, Opened& out, Values& values,
                    bool& read, OpenError& error) {
  read = false;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Opened result;
  result.db.reset(raw);
  const auto fail = [&](int code, const std::string& reason) {
    error.code = code;
    error.why = reason;
    return IsCorruption(code) ? OpenOutcome::Corrupt : OpenOutcome::Unwritable;
  };
  const auto failed = [&] { return fail(sqlite3_extended_errcode(raw), sqlite3_errmsg(raw)); };
  // While the file is only being read and checked, a plain SQLITE_ERROR ("unsupported file
  // format") is what the bytes say, not the disk: the file is damaged.
  const auto checkFailed = [&] {
    const int code = sqlite3_extended_errcode(raw);
    return fail(code == SQLITE_ERROR ? SQLITE_CORRUPT : code, sqlite3_errmsg(raw));
  };
  if (rc != SQLITE_OK) return raw ? failed() : fail(rc, sqlite3_errstr(rc));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);

  // Check before writing anything, so a damaged file is moved aside as it was found.
  std::string check;
  // The full check: quick_check passes rows out of key order, and in such a file a set
  // lands beside the old row while reads keep finding the old value.
  if (!QueryText(raw, "PRAGMA integrity_check", check)) return checkFailed();
  if (check != "ok") {
    const int code = IntegrityProblem(check);
    return fail(code, "integrity check: " + check);
  }
  const Schema schema = ReadSchema(raw);
  if (schema == Schema::Unreadable) return checkFailed();
  if (schema == Schema::Foreign) {
    error = {SQLITE_CORRUPT, "unexpected schema"};
    return OpenOutcome::Corrupt;
  }
  if (schema == Schema::Ours) {
    if (!LoadValues(raw, values)) return failed();
  } else {
    values.clear();
  }
  read = true;
  if (sqlite3_db_readonly(raw, "main") == 1) {
    // SQLite opens a file read-only when its header's write version is over 2: the bytes
    // say so, not the disk, and such a file never takes a write.
    if (HeaderWriteVersion(file) > 2) return fail(SQLITE_CORRUPT, "unsupported file format write version");
    return fail(SQLITE_READONLY, "the file is read-only");
  }

  // A file last written with the other journal is converted here (a WAL is checkpointed into
  // the file and removed).
  const bool wal = journal == StoreJournal::Wal;
  std::error_code ec;
  std::filesystem::path walFile = file;
  walFile += "-wal";
  const bool hadWal = !wal && std::filesystem::file_size(walFile, ec) > 0 && !ec;
  std::string mode;
  if (!QueryText(raw, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", mode)) return failed();
  if (mode != (wal ? "wal" : "delete"))
    return fail(SQLITE_CANTOPEN,
                std::string("cannot use a ") + (wal ? "WAL" : "rollback") + " journal (" + mode + ")");
  if (hadWal)
    spdlog::info("store: the WAL beside {} is folded into it; it keeps a rollback journal", file.string());
  if (!Exec(raw, "PRAGMA synchronous=FULL")) return failed();
  if (schema == Schema::Empty && !CreateTable(raw)) {
    const OpenOutcome outcome = failed();
    if (!sqlite3_get_autocommit(raw)) Exec(raw, "ROLLBACK");
    return outcome;
  }

  if (!PrepareStatements(raw, result)) return failed();
  out = std::move(result);
  return OpenOutcome::Ready;
}

// A URI for `file` with SQLite's query parameters after it.
std::string FileUri(const std::filesystem::path& file, const char* parameters) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + parameters;
}

// The values of a file that cannot be opened for writing: read-only first, then ignoring
// the journal (a folder where the WAL goes, a journal that cannot be opened), which loses
// only what was never checkpointed into the file.
bool ReadValuesReadOnly(const std::filesystem::path& file, Values& values) {
  const std::string immutable = FileUri(file, "?immutable=1");
  for (const char* name : {file.c_str(), immutable.c_str()}) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name, &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const Db db(raw);
    if (rc != SQLITE_OK) continue;
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    const Schema schema = ReadSchema(raw);
    if (schema == Schema::Empty) {
      values.clear();
      return true;
    }
    if (schema == Schema::Ours && LoadValues(raw, values)) return true;
  }
  return false;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

// Moves the database and its sidecars to `<file>.corrupt-<n>[-wal|-shm|-journal]`, keeping every
// earlier one. A WAL or journal left behind would be replayed into the fresh database.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo) {
  std::error_code ec;
  for (int n = 1; n <= 1000; ++n) {
    const std::filesystem::path target = WithSuffix(file, ".corrupt-" + std::to_string(n));
    if (std::filesystem::exists(target, ec) || std::filesystem::exists(WithSuffix(target, "-wal"), ec))
      continue;
    std::filesystem::rename(file, target, ec);
    if (ec) {
      spdlog::error("store: cannot move {} aside: {}", file.string(), ec.message());
      return false;
    }
    for (const char* sidecar : {"-wal", "-shm", "-journal"}) {
      const auto from = WithSuffix(file, sidecar);
      if (!std::filesystem::exists(from, ec)) continue;
      std::filesystem::rename(from, WithSuffix(target, sidecar), ec);
      if (ec) std::filesystem::remove(from, ec);
      if (ec) {
        spdlog::error("store: cannot move {} aside: {}", from.string(), ec.message());
        return false;
      }
    }
    movedTo = target;
    return true;
  }
  spdlog::error("store: too many corrupt copies beside {}", file.string());
  return false;
}

class SqliteStore final : public Store {
public:
  SqliteStore(std::filesystem::path file, StoreJournal journal) : file_(std::move(file)), journal_(journal) {
    pending_.reserve(8);
  }
  ~SqliteStore() override {
    // A last try on the way out: the disk may have room again by now. Whoever listened may be
    // gone already (the engine's device goes first): the log alone tells.
    listener_ = nullptr;
    written_ = nullptr;
    if (!pending_.empty() && !Flush())
      spdlog::error("store: {} writes to {} are lost: {}", pending_.size(), file_.string(),
                    DescribeStoreProblem(problem_));
  }
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void Open() { Connect(true); }

  int GetInt(std::string_view key) override {
    Reread(key);
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : 0;
  }

  std::string GetString(std::string_view key) override {
    Reread(key);
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
  }

  bool HasKey(std::string_view key) override {
    Reread(key);
    return values_.find(key) != values_.end();
  }

  bool SetInt(std::string_view key, int value) override {
    const auto it = values_.find(key);
    if (it != values_.end())
      it->second = value;
    else
      values_.emplace(std::string(key), value);
    return Write([&] { return Statement(key, value); }, [&] { Queue(key, std::optional<Value>(value)); });
  }

  bool AddInt(std::string_view key, int delta) override {
    // Until the file answers, the game plays on with the sum as it reads now.
    const int now = GetInt(key);
    const auto it = values_.find(key);
    if (it != values_.end())
      it->second = SaturatedSum(now, delta);
    else
      values_.emplace(std::string(key), SaturatedSum(now, delta));
    // The file's own sum when it answers one, which counts every change that reached it first.
    sqlite3_int64 total = SaturatedSum(now, delta);
    const bool saved = Write([&] { return AddStatement(key, delta); }, [&] { QueueAdd(key, delta); }, &total);
    if (saved) values_.find(key)->second = SaturatedSum(total, 0);
    return saved;
  }

  bool SetString(std::string_view key, std::string_view value) override {
    if (value.size() > static_cast<size_t>(INT_MAX)) {
      spdlog::error("store: SetString(\"{}\") refused: {} bytes", key, value.size());
      return false;
    }
    const auto it = values_.find(key);
    if (it == values_.end())
      values_.emplace(std::string(key), std::string(value));
    else if (auto* text = std::get_if<std::string>(&it->second))
      text->assign(value); // keeps its buffer: no allocation for a record rewritten in place
    else
      it->second = std::string(value);
    return Write([&] { return Statement(key, value); },
                 [&] { Queue(key, std::optional<Value>(std::string(value))); });
  }

  bool DeleteKey(std::string_view key) override {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    return Write([&] { return Statement(key); }, [&] { Queue(key, std::nullopt); });
  }

  bool Flush() override { return Retry(true); }

  StoreProblem problem() const override { return problem_; }

  void SetProblemListener(std::function<void(StoreProblem)> listener) override {
    listener_ = std::move(listener);
    if (listener_ && problem_ != StoreProblem::None) listener_(problem_);
  }

  void SetWriteListener(std::function<void()> listener) override { written_ = std::move(listener); }

private:
  using Clock = std::chrono::steady_clock;
  // While the file cannot be opened, later writes open it again at most this often, so that
  // does not stall every frame that writes (a name typed writes once a keystroke).
  static constexpr auto kRetryInterval = std::chrono::seconds(1);
  // A lock that is taken again between the busy handler's wait and our step, or a WAL snapshot
  // that went stale, fails at once: a few more tries get past those.
  static constexpr int kAttempts = 2;

  // The statement of one write, bound and ready to step, or null when there is no connection.
  sqlite3_stmt* Statement(std::string_view key, int value) {
    sqlite3_stmt* stmt = db_.setInt.get();
    if (!stmt || BindText(stmt, 1, key) != SQLITE_OK) return nullptr;
    sqlite3_bind_int(stmt, 2, value);
    return stmt;
  }
  sqlite3_stmt* Statement(std::string_view key, std::string_view value) {
    sqlite3_stmt* stmt = db_.setString.get();
    if (!stmt || BindText(stmt, 1, key) != SQLITE_OK || BindText(stmt, 2, value) != SQLITE_OK) return nullptr;
    return stmt;
  }
  sqlite3_stmt* Statement(std::string_view key) {
    sqlite3_stmt* stmt = db_.remove.get();
    if (!stmt || BindText(stmt, 1, key) != SQLITE_OK) return nullptr;
    return stmt;
  }
  sqlite3_stmt* AddStatement(std::string_view key, int64_t delta) {
    sqlite3_stmt* stmt = db_.addInt.get();
    if (!stmt || BindText(stmt, 1, key) != SQLITE_OK) return nullptr;
    sqlite3_bind_int64(stmt, 2, delta);
    return stmt;
  }
  sqlite3_stmt* Statement(const PendingWrite& write) {
    if (write.add) return AddStatement(write.key, write.delta);
    if (!write.value) return Statement(write.key);
    if (const int* value = std::get_if<int>(&*write.value)) return Statement(write.key, *value);
    return Statement(write.key, std::get<std::string>(*write.value));
  }

  // Steps a bound statement to its end; the result code of the last try. A row it answers
  // (an addition's new total) goes to `row`.
  static int Run(sqlite3_stmt* stmt, bool retry, sqlite3_int64* row = nullptr) {
    const StmtUse use(stmt);
    int rc = SQLITE_ERROR;
    for (int attempt = 0; attempt < (retry ? kAttempts : 1); ++attempt) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (row) *row = sqlite3_column_int64(stmt, 0);
      if (rc == SQLITE_DONE || (rc & 0xff) != SQLITE_BUSY) return rc;
      sqlite3_reset(stmt);
    }
    return rc;
  }

  // The common case straight to the file; anything else joins the queue, which is saved as a
  // whole so the file never holds a later write without an earlier one.
  // The queued copy is made only when needed, so a healthy write allocates nothing.
  template <typename MakeStatement, typename Enqueue>
  bool Write(MakeStatement&& statement, Enqueue&& enqueue, sqlite3_int64* row = nullptr) {
    if (pending_.empty() && problem_ == StoreProblem::None && db_.db) {
      sqlite3_stmt* stmt = statement();
      if (!stmt) {
        enqueue();
        return Trouble(SQLITE_ERROR, "cannot bind the write");
      }
      const int rc = Run(stmt, true, row);
      if (rc == SQLITE_DONE) {
        Landed();
        return true;
      }
      enqueue();
      return Trouble(rc, sqlite3_errmsg(db_.db.get()));
    }
    enqueue();
    return Retry(false);
  }

  PendingWrite* Pending(std::string_view key) {
    for (PendingWrite& write : pending_)
      if (write.key == key) return &write;
    return nullptr;
  }

  // Only the latest write of a key matters, and it goes after every write made before it.
  void Queue(std::string_view key, std::optional<Value> value) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
      if (it->key == key) {
        pending_.erase(it);
        break;
      }
    pending_.push_back({std::string(key), std::move(value)});
  }

  // An addition folds into the key's waiting write: onto a set it is a set of the sum, onto
  // another addition one addition of both.
  void QueueAdd(std::string_view key, int delta) {
    PendingWrite write{std::string(key), std::nullopt, true, delta};
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
      if (it->key == key) {
        if (it->add) {
          // Beyond 2^32 either way every sum saturates alike.
          write.delta = std::clamp<int64_t>(it->delta + delta, -(int64_t{1} << 32), int64_t{1} << 32);
        } else {
          write = {std::string(key), Value(SaturatedSum(IntOf(it->value), delta)), false, 0};
        }
        pending_.erase(it);
        break;
      }
    pending_.push_back(std::move(write));
  }

  // The file's value of `key` into values_, unless the game's own set or delete of it is still
  // waiting (that is the value the game plays). The game's waiting addition goes on top. A file
  // that cannot be read just now leaves the last value known.
  void Reread(std::string_view key) {
    sqlite3_stmt* stmt = db_.get.get();
    if (!stmt) return;
    const PendingWrite* waiting = pending_.empty() ? nullptr : Pending(key);
    if (waiting && !waiting->add) return;
    const StmtUse use(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) return;
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return;
    auto it = values_.find(key);
    if (rc == SQLITE_ROW) {
      if (it == values_.end()) it = values_.emplace(std::string(key), Value()).first;
      if (!RowValue(stmt, 0, it->second)) {
        values_.erase(it);
        it = values_.end();
      }
    } else if (it != values_.end()) {
      values_.erase(it);
      it = values_.end();
    }
    if (!waiting) return;
    const int sum = SaturatedSum(it == values_.end() ? 0 : IntOf(it->second), waiting->delta);
    if (it == values_.end())
      values_.emplace(std::string(key), sum);
    else
      it->second = sum;
  }

  // Saves the queue in one transaction. SQLITE_OK when it is in the file.
  int SaveQueue(std::string& why) {
    sqlite3* db = db_.db.get();
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      rc = Run(db_.begin.get(), false);
      if (rc == SQLITE_DONE) {
        for (const PendingWrite& write : pending_) {
          sqlite3_stmt* stmt = Statement(write);
          rc = stmt ? Run(stmt, false) : SQLITE_ERROR;
          if (rc != SQLITE_DONE) break;
        }
        if (rc == SQLITE_DONE) rc = Run(db_.commit.get(), false);
        if (rc == SQLITE_DONE) {
          pending_.clear();
          Landed();
          return SQLITE_OK;
        }
      }
      why = sqlite3_errmsg(db);
      if (!sqlite3_get_autocommit(db)) Run(db_.rollback.get(), false);
      if ((rc & 0xff) != SQLITE_BUSY) break;
    }
    return rc;
  }

  // Tries to save what is waiting: `now` with the full busy wait, otherwise without waiting on
  // a lock (a full disk fails fast; a lock held elsewhere must not stall every write).
  bool Retry(bool now) {
    if (pending_.empty() && problem_ == StoreProblem::None) return true;
    if (!db_.db) {
      // Opening again runs the integrity check: not on every write.
      const Clock::time_point time = Clock::now();
      if (!now && time - lastTry_ < kRetryInterval) return false;
      lastTry_ = time;
      return Connect(false);
    }
    if (!now) sqlite3_busy_timeout(db_.db.get(), 0);
    std::string why;
    const int rc = SaveQueue(why);
    if (!now) sqlite3_busy_timeout(db_.db.get(), kBusyTimeoutMs);
    if (rc != SQLITE_OK) return Trouble(rc, why);
    Healthy();
    return true;
  }

  // Opens the file: at launch, and again later while it could not be written.
  bool Connect(bool first) {
    std::error_code ec;
    if (first && file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    Opened opened;
    Values loaded;
    bool read = false;
    OpenError error;
    if (!Files::Inside(std::filesystem::absolute(file_, ec).parent_path(), file_)) {
      // Whatever lies behind it is not ours to read, write or move aside.
      if (first) {
        spdlog::error("store: {} is a link out of its folder; refused, progress is not saved",
                      file_.string());
        values_.clear();
      }
      return Trouble(SQLITE_CANTOPEN, "the settings file is a link out of its folder");
    }
    OpenOutcome outcome = TryOpen(file_, journal_, opened, loaded, read, error);
    bool fresh = false;
    if (outcome == OpenOutcome::Corrupt) {
      // Only a file of our own is moved; a folder in its place is not.
      std::filesystem::path movedTo;
      if (std::filesystem::is_regular_file(file_, ec) && MoveAside(file_, movedTo)) {
        spdlog::warn("store: {} is corrupt ({}); moved it to {} and started a fresh one", file_.string(),
                     error.why, movedTo.string());
        fresh = true;
        outcome = TryOpen(file_, journal_, opened, loaded, read, error);
      }
      if (outcome == OpenOutcome::Corrupt) {
        read = false;
        error.code = SQLITE_CANTOPEN;
        outcome = OpenOutcome::Unwritable;
      }
    }

    if (outcome == OpenOutcome::Unwritable) {
      if (first) {
        if (read || ReadValuesReadOnly(file_, loaded)) {
          values_ = std::move(loaded);
        } else {
          values_.clear();
          spdlog::error("store: cannot read {}; starting from the defaults", file_.string());
        }
      }
      return Trouble(error.code, error.why);
    }

    // What the game played wins over the file: its writes are saved next. On a fresh file
    // every value is such a write.
    if (!first) {
      if (fresh) {
        pending_.clear();
        for (const auto& [key, value] : values_) pending_.push_back({key, value});
      }
      for (const PendingWrite& write : pending_) {
        if (write.add) {
          const auto it = loaded.find(write.key);
          const std::optional<Value> held =
              it == loaded.end() ? std::nullopt : std::optional<Value>(it->second);
          loaded.insert_or_assign(write.key, SaturatedSum(IntOf(held), write.delta));
        } else if (write.value) {
          loaded.insert_or_assign(write.key, *write.value);
        } else {
          loaded.erase(write.key);
        }
      }
    }
    values_ = std::move(loaded);
    db_ = std::move(opened);
    if (pending_.empty()) {
      Healthy();
      return true;
    }
    std::string why;
    const int rc = SaveQueue(why);
    if (rc != SQLITE_OK) return Trouble(rc, why);
    Healthy();
    return true;
  }

  // Said once per change: in the log here, to the player by whoever listens.
  bool Trouble(int code, const std::string& why) {
    StoreProblem problem = ProblemOf(code);
    if (problem == StoreProblem::None) problem = StoreProblem::Io;
    if (problem != problem_) {
      spdlog::error("store: progress cannot be saved to {}: {} ({}); playing on with the values in memory",
                    file_.string(), DescribeStoreProblem(problem), why);
      SetProblem(problem);
    }
    return false;
  }

  void Healthy() {
    if (problem_ == StoreProblem::None) return;
    spdlog::info("store: {} takes writes again; every value played is saved", file_.string());
    SetProblem(StoreProblem::None);
  }

  void SetProblem(StoreProblem problem) {
    problem_ = problem;
    if (listener_) listener_(problem);
  }

  void Landed() {
    if (written_) written_();
  }

  std::filesystem::path file_;
  StoreJournal journal_;
  Opened db_;
  Values values_;
  std::vector<PendingWrite> pending_; // oldest first, one per key
  StoreProblem problem_ = StoreProblem::None;
  Clock::time_point lastTry_{};
  std::function<void(StoreProblem)> listener_;
  std::function<void()> written_;
};

} // namespace

const char* DescribeStoreProblem(StoreProblem problem) {
  switch (problem) {
  case StoreProblem::None:
    return "saving";
  case StoreProblem::DiskFull:
    return "the disk is full";
  case StoreProblem::ReadOnly:
    return "the settings file is read-only";
  case StoreProblem::Busy:
    return "the settings file is in use by another program";
  case StoreProblem::CannotOpen:
    return "the settings file cannot be opened";
  case StoreProblem::Io:
    return "the disk reports an error";
  case StoreProblem::Damaged:
    return "the settings file is damaged";
  }
  return "unknown";
}

std::unique_ptr<Store> MakeMemoryStore() { return std::make_unique<MemoryStore>(); }

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file, StoreJournal journal) {
  auto store = std::make_unique<SqliteStore>(file, journal);
  store->Open();
  return store;
}
