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

// Persistent key-value settings: 32-bit ints and strings under exact keys. Reads always
// answer with the values the game played, whether or not they reached the file.
class Store {
public:
  virtual ~Store() = default;
  virtual int GetInt(std::string_view key) = 0; // 0 when absent or not an int
  // Each write returns true when it, and every write before it, is in the file. A write that
  // could not be saved is kept in memory and saved, in order, by a later write or Flush().
  virtual bool SetInt(std::string_view key, int value) = 0;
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

// The store on SQLite in `file` (WAL journal, synchronous=FULL: a write that returned true is
// durable and survives a killed process). Only a file SQLite calls corrupt (not a database,
// malformed, failing integrity check, or a schema of someone else's) is moved aside to
// `<file>.corrupt-<n>` with a warning log line and a fresh one started. A file that is merely
// unwritable (disk full, read-only, locked, I/O errors, a journal that cannot be opened) stays
// where it is: its values are read as far as they can be, the game plays on with them in
// memory, and the writes reach the file once it takes them again. Never returns null, never
// throws.
std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file);

// In-memory store for tests and for when no data folder can be used.
std::unique_ptr<Store> MakeMemoryStore();
