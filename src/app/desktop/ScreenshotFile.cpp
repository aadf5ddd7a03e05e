#include "app/desktop/ScreenshotFile.h"

#include "platform/sdl/GameWindow.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The screenshot replaces only a regular file, never a device such as /dev/full.
bool ScreenshotTargetUsable(const std::filesystem::path& file, std::string& why) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    why = "not a regular file";
    return false;
  }
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  if (!std::filesystem::is_directory(folder, ec)) {
    why = "its folder does not exist";
    return false;
  }
  return true;
}

// The PNG is written beside the target, synced, read back whole, and only then
// renamed over it: a full disk or a cut write leaves no partial picture behind and
// is reported as a failure.
bool WriteScreenshot(const sdl::GameWindow& window, const std::filesystem::path& file, std::string& why) {
  if (!ScreenshotTargetUsable(file, why)) return false;
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  // Appended piece by piece: g++ 12 at -O3 warns falsely on "+" joined to a string.
  std::string name(".");
  name.append(file.filename().string()).append(".XXXXXX");
  std::string temp = (folder / name).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  close(fd);
  auto fail = [&](std::string reason) {
    why = std::move(reason);
    unlink(temp.c_str());
    return false;
  };
  if (!window.SaveScreenshot(temp)) return fail("the PNG could not be encoded or written");
  const int check = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (check < 0) return fail(std::strerror(errno));
  const bool synced = fsync(check) == 0 && fchmod(check, 0644) == 0;
  const int syncError = errno;
  close(check);
  if (!synced) return fail(std::strerror(syncError));
  SDL_Surface* back = IMG_Load(temp.c_str());
  const bool whole = back && back->w > 0 && back->h > 0;
  if (back) SDL_FreeSurface(back);
  if (!whole) return fail("the written PNG does not read back whole; is the disk full?");
  if (rename(temp.c_str(), file.c_str()) != 0) return fail(std::strerror(errno));
  return true;
}
