#pragma once
// A store that reports its writes to a side file, each line on disk before the call
// returns: "set" before the write is handed to the store, "ack" once it is in the file
// (for a write the store had to keep for later, when a later call saved it). An addition
// is reported as the int it makes.
// A crash test reads the file to learn which values the game was told were saved;
// after a kill the store must hold the last acknowledged value of a key or the one
// announced after it.
#include "platform/store.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct StoreWriteLine {
  enum class Phase { Set, Ack };
  enum class Kind { Int, String, Delete };
  Phase phase = Phase::Set;
  Kind kind = Kind::Int;
  std::string key;
  std::string value; // the int in decimal, the string, or empty for a delete
};

// Wraps `inner`. When the side file cannot be opened this logs an error and returns
// `inner` as it is.
std::unique_ptr<Store> MakeAcknowledgedStore(std::unique_ptr<Store> inner, const std::filesystem::path& file);

// One line of the side file without its newline; false for a torn or foreign line.
bool ParseStoreWriteLine(std::string_view line, StoreWriteLine& out);
