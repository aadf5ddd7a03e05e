#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Persistent key-value settings: 32-bit ints and strings under exact keys.
class Store {
public:
  virtual ~Store() = default;
  virtual int GetInt(std::string_view key) = 0; // 0 when absent or not an int
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual std::string GetString(std::string_view key) = 0; // "" when absent or not a string
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
};

// The store on SQLite in `file` (WAL journal, synchronous=FULL: every write is durable when the
// call returns and survives a killed process). A database that cannot be opened or is corrupt
// (garbage file, wrong schema, failing integrity check) is moved aside to `<file>.corrupt-<n>`
// with a warning log line and a fresh one is started. If even that fails, falls back to an
// in-memory store with an error log line. Never returns null, never throws.
std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file);

// In-memory store for tests and for when no data folder can be used.
std::unique_ptr<Store> MakeMemoryStore();
