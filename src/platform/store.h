#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Why writes are not reaching the file just now.
enum class StoreProblem {
  None,       // every write so far is in the file
  DiskFull,   // the disk has no room
  ReadOnly,   // the file or its folder refuses writes
  Busy,       // another program holds the file's write lock
  CannotOpen, // the file or its journal cannot be opened (a folder in its place, a missing mount)
  Io,         // the disk reports an error
  Damaged,    // SQLite found the file damaged while the game ran; the next launch moves it aside
};

// The problem in a few words for logs and messages ("the disk is full").
const char* DescribeStoreProblem(StoreProblem problem);

// Persistent key-value settings: 32-bit ints and strings under exact keys. The file is the
// single truth: every read asks it again (another process or tab may have written since), and
// answers with the game's own writes that have not reached it yet applied on top.
class Store {
public:
  virtual ~Store() = default;
  virtual int GetInt(std::string_view key) = 0; // 0 when absent or not an int
  // Each write returns true when it, and every write before it, is in the file. A write that
  // could not be saved is kept in memory and saved, in order, by a later write or Flush().
  virtual bool SetInt(std::string_view key, int value) = 0;
  // Adds `delta` to the int under `key` as the file holds it when the change is applied, inside
  // the file's own transaction: a total changed meanwhile by someone else keeps their change.
  // Absent or not an int counts as 0; the sum stops at INT_MAX and INT_MIN. Returns as SetInt.
  virtual bool AddInt(std::string_view key, int delta) = 0;
  virtual std::string GetString(std::string_view key) = 0; // "" when absent or not a string
  virtual bool SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual bool DeleteKey(std::string_view key) = 0;

  // Tries now to save the writes still waiting; true when none is left.
  virtual bool Flush() { return true; }
  virtual StoreProblem problem() const { return StoreProblem::None; }
  // Told of every change of problem(), and at once if there already is one.
  virtual void SetProblemListener(std::function<void(StoreProblem)> listener) { (void)listener; }
  // Told each time writes have just reached the file (a write that returned true, or waiting
  // writes saved by a later one or Flush()), so a platform whose file lives in memory can copy
  // it to lasting storage then. Called inside the write: keep it short and do not write back.
  virtual void SetWriteListener(std::function<void()> listener) { (void)listener; }
};

// How the file keeps a write under way. A WAL is the desktop's: writes append to `<file>-wal`
// and reach the file itself at checkpoints. A rollback journal keeps the file itself current
// after every write, with nothing beside it between writes: for a folder that is copied file
// by file to other storage (the page's IndexedDB), where a copy of a file and its WAL taken at
// different moments would not fit together.
enum class StoreJournal { Wal, Rollback };

// The store on SQLite in `file` (synchronous=FULL: a write that returned true is durable and
// survives a killed process). Only a file SQLite calls corrupt (not a database,
// malformed, failing integrity check, or a schema of someone else's) is moved aside to
// `<file>.corrupt-<n>` with a warning log line and a fresh one started. A file that is merely
// unwritable (disk full, read-only, locked, I/O errors, a journal that cannot be opened) stays
// where it is: its values are read as far as they can be, the game plays on with them in
// memory, and the writes reach the file once it takes them again. A `file` that is a link
// leading out of its folder is refused as the data folder's other files are: nothing is read
// or written through it, and the game plays on in memory (CannotOpen). Never returns null,
// never throws.
std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file,
                                       StoreJournal journal = StoreJournal::Wal);

// In-memory store for tests and for when no data folder can be used.
std::unique_ptr<Store> MakeMemoryStore();
