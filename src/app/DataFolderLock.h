#pragma once
// One game at a time on a data folder. A second game on the same folder would play on its own
// copy of the saved game (its name, its skins, the shop's record) and write it over the first
// one's, so it is told the game is already running there and stops.
//
// The lock is an open-file-description lock on `<folder>/catarena.lock`: it goes with the
// process (and the workers it forks, which share the open file), whichever way it ends, a
// crash or a kill included; the file itself stays and means nothing on its own.
#include <filesystem>
#include <string>

class DataFolderLock {
public:
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock of `folder` (which exists). False when another game holds it: `why` then
  // says so in words for the player. A folder whose file system keeps no locks (some network
  // ones) is played on without one, with a warning in the log.
  bool Take(const std::filesystem::path& folder, std::string& why);

private:
  int fd_ = -1;
};
