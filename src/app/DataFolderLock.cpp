#include "app/DataFolderLock.h"

#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr const char* kLockName = "catarena.lock";

// Open-file-description locks follow the open file, not the process id: a forked worker keeps
// the folder taken while it plays, and a second open in the same process is refused too.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif
} // namespace

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) close(fd_);
}

bool DataFolderLock::Take(const std::filesystem::path& folder, std::string& why) {
  const std::filesystem::path file = folder / kLockName;
  // Not through a link: the lock is the folder's own file.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    spdlog::warn("data folder: cannot open {} ({}); playing without the lock that keeps a second game out",
                 file.string(), std::strerror(errno));
    return true;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET; // the whole file
  if (fcntl(fd, kSetLock, &lock) == 0) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return true;
  }
  const int error = errno;
  close(fd);
  if (error == EAGAIN || error == EACCES) {
    why = "the game is already running on the data folder '" + folder.string() +
          "': close that game first (or give this one another --data-dir)";
    return false;
  }
  spdlog::warn("data folder: cannot lock {} ({}); playing without the lock that keeps a second game out",
               file.string(), std::strerror(error));
  return true;
}
