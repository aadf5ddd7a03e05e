#include "platform/files.h"

#include "platform/log.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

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
    spdlog::warn("files: refused absolute path '{}'", relative);
    return {};
  }
  for (const auto& part : rel)
    if (part == "..") {
      spdlog::warn("files: refused path leaving the data folder '{}'", relative);
      return {};
    }
  return root_ / rel;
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
  if (ec) spdlog::warn("files: cannot create '{}': {}", p.string(), ec.message());
  return fs::is_directory(p, ec);
}

std::vector<std::string> Files::ListFiles(std::string_view relative) const {
  std::vector<std::string> names;
  const fs::path p = Resolve(relative);
  std::error_code ec;
  if (p.empty() || !fs::is_directory(p, ec)) return names;
  for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Files::FileExists(std::string_view relative) const {
  const fs::path p = Resolve(relative);
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

bool Files::DeleteFile(std::string_view relative) const {
  const fs::path p = Resolve(relative);
  std::error_code ec;
  if (p.empty() || !fs::is_regular_file(p, ec)) return false;
  const bool removed = fs::remove(p, ec);
  if (ec) spdlog::warn("files: cannot delete '{}': {}", p.string(), ec.message());
  return removed;
}

bool Files::Prepare(const fs::path& root, std::string* why) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (!fs::is_directory(root, ec)) {
    if (why) *why = "cannot create data folder '" + root.string() + "'";
    return false;
  }
  const fs::path probe = root / ".write-test";
  {
    std::ofstream out(probe);
    out << "ok";
    if (!out) {
      if (why) *why = "data folder '" + root.string() + "' is not writable";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}
