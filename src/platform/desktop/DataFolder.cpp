#include "platform/desktop/DataFolder.h"

#include <SDL.h>

std::filesystem::path DesktopDataFolder() {
  // SDL_GetPrefPath creates the folder; SDL need not be initialised for it.
  char* pref = SDL_GetPrefPath("catarena", "catarena");
  if (!pref) return std::filesystem::current_path() / "catarena-data";
  std::filesystem::path root(pref);
  SDL_free(pref);
  return root;
}
