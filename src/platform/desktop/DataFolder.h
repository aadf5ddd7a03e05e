#pragma once
// The desktop's per-user data folder: SDL's pref path, under the XDG data home.
#include <filesystem>

std::filesystem::path DesktopDataFolder();
