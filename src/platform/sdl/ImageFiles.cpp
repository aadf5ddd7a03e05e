#include "platform/sdl/ImageFiles.h"

#include "platform/render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace {
SDL_Surface* LoadSurface(const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
  // The page's images are PNGs (the flags): IMG_Load would link every loader SDL_image
  // has (SVG, XCF, XPM, TGA, ...) into the page's wasm for nothing.
  SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!in) return nullptr;
  SDL_Surface* s = IMG_isPNG(in) ? IMG_LoadPNG_RW(in) : nullptr;
  SDL_RWclose(in);
  return s;
#else
  return IMG_Load(file.string().c_str());
#endif
}
} // namespace

std::shared_ptr<Texture> DecodeImageFile(const std::filesystem::path& file) {
  SDL_Surface* s = LoadSurface(file);
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  auto t = std::make_shared<Texture>();
  t->Resize(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&t->rgba[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  t->Touch();
  return t;
}
