// Build-time tool: writes the desktop icon as PNGs.
//   catarena-icon OUT_DIR SIZE...   writes OUT_DIR/<SIZE>x<SIZE>/apps/catarena.png
// The hicolor theme's layout, so cmake/Install.cmake installs the folder as it is.
#include "content/art/AppIcon.h"
#include "platform/render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

bool WritePng(const Texture& icon, const std::filesystem::path& file) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width, icon.height, 32,
                                         icon.width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  // Written beside the target and renamed, so a half-written icon never stands there.
  const std::filesystem::path part = file.string() + ".part";
  const bool ok = IMG_SavePNG(s, part.string().c_str()) == 0;
  SDL_FreeSurface(s);
  std::error_code ec;
  if (ok) std::filesystem::rename(part, file, ec);
  if (!ok || ec) std::filesystem::remove(part, ec);
  return ok && !ec;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    int size = 0;
    const auto [end, err] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
    if (err != std::errc{} || end != arg.data() + arg.size() || size < 16 || size > 1024) {
      std::fprintf(stderr, "catarena-icon: '%s' is no size from 16 to 1024\n", argv[i]);
      return 2;
    }
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = out / dim / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !WritePng(*art::AppIcon(size), dir / "catarena.png")) {
      std::fprintf(stderr, "catarena-icon: cannot write %s\n", (dir / "catarena.png").c_str());
      return 1;
    }
  }
  return 0;
}
