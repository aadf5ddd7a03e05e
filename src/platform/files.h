#pragma once
// The app's persistent data folder and the few file operations the game needs.
// Every path is relative to the data folder; a path that is absolute, climbs out
// with "..", or leads out of the folder through a link (a linked "Video" folder, a
// linked file) is refused (logged, and the call answers false / empty). Deleting
// never goes through a link at all, not even one that stays inside.
// The default folder is the platform backend's (desktop/DataFolder.h on the desktop).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class Files {
public:
  // An empty root means no data folder: every operation fails quietly.
  explicit Files(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  // The data folder's path as text, with a trailing separator, like
  // Application.persistentDataPath + "/".
  std::string rootText() const;

  bool DirectoryExists(std::string_view relative) const;
  bool CreateDirectory(std::string_view relative) const;
  // Names (not paths) of the regular files in a folder, sorted.
  std::vector<std::string> ListFiles(std::string_view relative) const;
  bool FileExists(std::string_view relative) const;
  bool DeleteFile(std::string_view relative) const;
  // Full path of a relative one, or empty when it is refused.
  std::filesystem::path Resolve(std::string_view relative) const;
  // `path`, with every link followed, lies inside `folder` (with its links followed).
  static bool Inside(const std::filesystem::path& folder, const std::filesystem::path& path);

  // Makes the folder and checks it can be written; false with a reason otherwise.
  static bool Prepare(const std::filesystem::path& root, std::string* why);

private:
  std::filesystem::path root_;
};
