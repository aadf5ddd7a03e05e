#include "platform/files.h"

#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// A folder opened for *at() calls, closed on every path out.
class FolderHandle {
public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int fd() const { return fd_; }
  // Steps into the child folder `name`; a link there is not followed.
  bool Enter(const char* name) {
    const int next = ::openat(fd_, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return false;
    ::close(fd_);
    fd_ = next;
    return true;
  }

private:
  int fd_;
};
} // namespace

bool Files::Inside(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec || base.empty()) return false;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto b = base.begin(), r = real.begin();
  for (; b != base.end(); ++b, ++r) {
    if (b->empty()) continue; // the empty name after a trailing separator
    if (r == real.end() || *r != *b) return false;
  }
  return true;
}

std::string Files::rootText() const {
  if (root_.empty()) return {};
  std::string text = root_.string();
  if (text.back() != '/') text += '/';
  return text;
}

fs::path Files::Resolve(std::string_view relative) const {
  if (root_.empty()) return {};
  const fs::path rel(relative);
  if (rel.is_absolute() || rel.has_root_name()) {
    spdlog::warn("files: refused absolute path '{}'", LogSafe(relative));
    return {};
  }
  for (const auto& part : rel)
    if (part == "..") {
      spdlog::warn("files: refused path leaving the data folder '{}'", LogSafe(relative));
      return {};
    }
  fs::path full = root_ / rel;
  // A linked folder or file on the way may point anywhere: where it leads counts.
  if (!Inside(root_, full)) {
    spdlog::warn("files: refused path leading out of the data folder through a link '{}'", LogSafe(relative));
    return {};
  }
  return full;
}

bool Files::DirectoryExists(std::string_view relative) const {
  const fs::path p = Resolve(relative);
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

bool Files::CreateDirectory(std::string_view relative) const {
  const fs::path p = Resolve(relative);
  if (p.empty()) return false;
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) spdlog::warn("files: cannot create '{}': {}", LogSafe(p.string()), ec.message());
  return fs::is_directory(p, ec);
}

std::vector<std::string> Files::ListFiles(std::string_view relative) const {
  std::vector<std::string> names;
  const fs::path p = Resolve(relative);
  std::error_code ec;
  if (p.empty() || !fs::is_directory(p, ec)) return names;
  for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
    // A link is not one of our files, wherever it points.
    if (!it->is_symlink(ec) && it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Files::FileExists(std::string_view relative) const {
  const fs::path p = Resolve(relative);
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

bool Files::DeleteFile(std::string_view relative) const {
  if (Resolve(relative).empty()) return false;
  // Walk down from the data folder one name at a time without following links, and
  // unlink in the last folder reached: a folder or file that is (or is swapped for)
  // a link cannot send the delete anywhere else.
  std::vector<std::string> names;
  for (const auto& part : fs::path(relative).lexically_normal())
    if (!part.empty() && part != ".") names.push_back(part.string());
  if (names.empty()) return false;
  FolderHandle folder(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd() < 0) return false;
  for (size_t i = 0; i + 1 < names.size(); ++i)
    if (!folder.Enter(names[i].c_str())) {
      spdlog::warn("files: refused to delete '{}': '{}' is not a plain folder", LogSafe(relative),
                   LogSafe(names[i]));
      return false;
    }
  const char* leaf = names.back().c_str();
  struct stat info {};
  if (::fstatat(folder.fd(), leaf, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(info.st_mode)) {
    spdlog::warn("files: refused to delete through a link '{}'", LogSafe(relative));
    return false;
  }
  if (!S_ISREG(info.st_mode)) return false;
  if (::unlinkat(folder.fd(), leaf, 0) != 0) {
    spdlog::warn("files: cannot delete '{}': {}", LogSafe(relative), std::generic_category().message(errno));
    return false;
  }
  return true;
}

bool Files::Prepare(const fs::path& root, std::string* why) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (!fs::is_directory(root, ec)) {
    if (why) *why = "cannot create data folder '" + LogSafe(root.string()) + "'";
    return false;
  }
  const fs::path probe = root / ".write-test";
  {
    std::ofstream out(probe);
    out << "ok";
    if (!out) {
      if (why) *why = "data folder '" + LogSafe(root.string()) + "' is not writable";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}
