#include "platform/store.h"

#include <sqlite3.h>

#include <climits>
#include <map>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace {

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

  void SetInt(std::string_view key, int value) override { Put(key, value); }

  std::string GetString(std::string_view key) override {
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
  }

  void SetString(std::string_view key, std::string_view value) override { Put(key, std::string(value)); }

  bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }

  void DeleteKey(std::string_view key) override {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }

private:
  using Value = std::variant<int, std::string>;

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
constexpr int kBusyTimeoutMs = 2000;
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

// Why an open failed decides what to do about the file.
enum class OpenFailure { None, Busy, Unusable };

// The connection is declared first so it closes last, after its statements: a failed open is
// then fully closed before its file is moved.
struct Opened {
  Db db;
  Stmt get;
  Stmt has;
  Stmt setInt;
  Stmt setString;
  Stmt remove;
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

bool Prepare(sqlite3* db, const char* sql, Stmt& out) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) return false;
  out.reset(raw);
  return true;
}

OpenFailure Classify(sqlite3* db) {
  const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_CANTOPEN;
  // Another process holds the lock: the file is fine, leave it where it is.
  return code == SQLITE_BUSY || code == SQLITE_LOCKED ? OpenFailure::Busy : OpenFailure::Unusable;
}

OpenFailure TryOpen(const std::filesystem::path& file, Opened& out, std::string& why) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Opened result;
  result.db.reset(raw);
  if (rc != SQLITE_OK) {
    why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return Classify(raw);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);

  const auto fail = [&](const std::string& reason) {
    why = reason;
    return Classify(raw);
  };

  // Check before writing anything, so a damaged file is moved aside as it was found.
  std::string check;
  // The full check: quick_check passes rows out of key order, and in such a file a set
  // lands beside the old row while reads keep finding the old value.
  if (!QueryText(raw, "PRAGMA integrity_check", check)) return fail(sqlite3_errmsg(raw));
  if (check != "ok") {
    why = "integrity check: " + check;
    return OpenFailure::Unusable;
  }
  const Schema schema = ReadSchema(raw);
  if (schema == Schema::Unreadable) return fail(sqlite3_errmsg(raw));
  if (schema == Schema::Foreign) {
    why = "unexpected schema";
    return OpenFailure::Unusable;
  }
  // Writes would fail one by one; better a fresh file that takes them.
  if (sqlite3_db_readonly(raw, "main") == 1) {
    why = "the file is read-only";
    return OpenFailure::Unusable;
  }

  std::string mode;
  if (!QueryText(raw, "PRAGMA journal_mode=WAL", mode)) return fail(sqlite3_errmsg(raw));
  if (mode != "wal") {
    why = "cannot use a WAL journal (" + mode + ")";
    return OpenFailure::Unusable;
  }
  if (!Exec(raw, "PRAGMA synchronous=FULL")) return fail(sqlite3_errmsg(raw));
  static_assert(kSchemaVersion == 1 && kTypeInt == 0 && kTypeString == 1,
                "keep the SQL below in step with these");
  if (schema == Schema::Empty && !Exec(raw, "BEGIN IMMEDIATE;"
                                            "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL,"
                                            " type INTEGER NOT NULL, ival INTEGER, sval TEXT)"
                                            " WITHOUT ROWID;"
                                            "PRAGMA user_version=1;"
                                            "COMMIT;")) {
    const std::string reason = sqlite3_errmsg(raw);
    Exec(raw, "ROLLBACK");
    return fail(reason);
  }

  // A set replaces whatever the key held, whatever its type.
  if (!Prepare(raw, "SELECT type, ival, sval FROM kv WHERE key = ?1", result.get) ||
      !Prepare(raw, "SELECT 1 FROM kv WHERE key = ?1", result.has) ||
      !Prepare(raw, "INSERT OR REPLACE INTO kv(key, type, ival, sval) VALUES(?1, 0, ?2, NULL)",
               result.setInt) ||
      !Prepare(raw, "INSERT OR REPLACE INTO kv(key, type, ival, sval) VALUES(?1, 1, NULL, ?2)",
               result.setString) ||
      !Prepare(raw, "DELETE FROM kv WHERE key = ?1", result.remove))
    return fail(sqlite3_errmsg(raw));
  out = std::move(result);
  return OpenFailure::None;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

// Moves the database and its WAL sidecars to `<file>.corrupt-<n>[-wal|-shm]`, keeping every
// earlier one. A WAL left behind would be replayed into the fresh database.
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
    for (const char* sidecar : {"-wal", "-shm"}) {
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
  explicit SqliteStore(Opened opened) : db_(std::move(opened)) {}

  int GetInt(std::string_view key) override {
    sqlite3_stmt* stmt = db_.get.get();
    const StmtUse use(stmt);
    if (!Lookup(stmt, key, "GetInt")) return 0;
    if (sqlite3_column_int(stmt, 0) != kTypeInt) return 0;
    const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
    // Only this store writes the file, but a value edited from outside must not wrap around.
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
  }

  void SetInt(std::string_view key, int value) override {
    sqlite3_stmt* stmt = db_.setInt.get();
    const StmtUse use(stmt);
    if (!BindKey(stmt, key, "SetInt")) return;
    sqlite3_bind_int(stmt, 2, value);
    Write(stmt, key, "SetInt");
  }

  std::string GetString(std::string_view key) override {
    sqlite3_stmt* stmt = db_.get.get();
    const StmtUse use(stmt);
    if (!Lookup(stmt, key, "GetString")) return {};
    if (sqlite3_column_int(stmt, 0) != kTypeString) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
  }

  void SetString(std::string_view key, std::string_view value) override {
    sqlite3_stmt* stmt = db_.setString.get();
    const StmtUse use(stmt);
    if (!BindKey(stmt, key, "SetString")) return;
    if (BindText(stmt, 2, value) != SQLITE_OK) {
      Log("SetString", key);
      return;
    }
    Write(stmt, key, "SetString");
  }

  bool HasKey(std::string_view key) override {
    sqlite3_stmt* stmt = db_.has.get();
    const StmtUse use(stmt);
    return Lookup(stmt, key, "HasKey");
  }

  void DeleteKey(std::string_view key) override {
    sqlite3_stmt* stmt = db_.remove.get();
    const StmtUse use(stmt);
    if (!BindKey(stmt, key, "DeleteKey")) return;
    Write(stmt, key, "DeleteKey");
  }

private:
  void Log(const char* op, std::string_view key) const {
    spdlog::error("store: {}(\"{}\") failed: {}", op, key, sqlite3_errmsg(db_.db.get()));
  }

  bool BindKey(sqlite3_stmt* stmt, std::string_view key, const char* op) const {
    if (BindText(stmt, 1, key) == SQLITE_OK) return true;
    Log(op, key);
    return false;
  }

  // True when the key has a row; the row stays current until `stmt` is reset.
  bool Lookup(sqlite3_stmt* stmt, std::string_view key, const char* op) const {
    if (!BindKey(stmt, key, op)) return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Log(op, key);
    return false;
  }

  void Write(sqlite3_stmt* stmt, std::string_view key, const char* op) const {
    if (sqlite3_step(stmt) != SQLITE_DONE) Log(op, key);
  }

  Opened db_;
};

} // namespace

std::unique_ptr<Store> MakeMemoryStore() { return std::make_unique<MemoryStore>(); }

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  Opened opened;
  std::string why;
  OpenFailure failure = TryOpen(file, opened, why);
  if (failure == OpenFailure::None) return std::make_unique<SqliteStore>(std::move(opened));

  // Only a file we could not use is moved; a missing one or a folder in its place is not ours.
  std::filesystem::path movedTo;
  if (failure == OpenFailure::Unusable && std::filesystem::is_regular_file(file, ec) &&
      MoveAside(file, movedTo)) {
    spdlog::warn("store: {} is unusable ({}); moved it to {} and started a fresh one", file.string(), why,
                 movedTo.string());
    failure = TryOpen(file, opened, why);
    if (failure == OpenFailure::None) return std::make_unique<SqliteStore>(std::move(opened));
  }
  spdlog::error("store: cannot open {} ({}); settings are kept in memory for this run only", file.string(),
                why);
  return MakeMemoryStore();
}
