#pragma once
// Writing the screenshot's PNG so that a failure is a failure: the target must be a
// regular file (or not exist yet) in an existing folder, and a write cut short
// leaves nothing behind.
#include <filesystem>
#include <string>

namespace sdl {
class GameWindow;
}

// False, with the reason, when `file` could not take a screenshot: a device or a
// folder stands there, or its folder does not exist.
bool ScreenshotTargetUsable(const std::filesystem::path& file, std::string& why);

// Writes the window's last frame to `file`; false, with the reason, when it did not
// arrive whole (then `file` is as it was before).
bool WriteScreenshot(const sdl::GameWindow& window, const std::filesystem::path& file, std::string& why);
