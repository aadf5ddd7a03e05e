/*
 * Opens FFmpeg's libraries at run time and fills a table of function pointers by name. Load() does
 * this through a function-local static, so threads that arrive together wait for one attempt, and
 * its result, success or failure, stands for the rest of the process.
 */
#include "platform/desktop/ffmpeg_library.h"

#include <dlfcn.h>

#include <atomic>
#include <iterator>
#include <type_traits>

namespace ffmpeg {
namespace {

#define CATARENA_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
// The libraries of the FFmpeg the game was built against (the headers' major
// versions are their sonames' numbers).
constexpr const char* kSonames[] = {
    CATARENA_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
    CATARENA_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    CATARENA_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
    CATARENA_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    CATARENA_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
#undef CATARENA_SONAME

std::atomic<bool> loaded{false};

struct Loading {
  Library library;
  std::string why;
  bool ok = false;

  Loading() {
    void* handles[std::size(kSonames)] = {};
    for (size_t i = 0; i < std::size(kSonames); ++i) {
      // Kept open for the process's life: decoder threads may still be inside them.
      handles[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
      if (!handles[i]) {
        const char* e = dlerror();
        why = std::string("cannot load ") + kSonames[i] + (e ? std::string(": ") + e : std::string());
        return;
      }
    }
    // Set before the lookups: the libraries are mapped even if a function turns out to be missing,
    // so Loaded() can be true while Load() returns null.
    loaded = true;
    auto find = [&](auto& slot, const char* name) {
      for (void* h : handles)
        if (void* f = dlsym(h, name)) {
          slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(f);
          return true;
        }
      if (why.empty()) why = std::string("FFmpeg has no function ") + name;
      return false;
    };
    bool all = true;
// find() stands left of the &&, so the remaining slots are still filled after a miss, while `why`
// keeps the first missing name.
#define CATARENA_FFMPEG_FUNCTION(name) all = find(library.name, #name) && all;
#include "platform/desktop/ffmpeg_functions.inc"
#undef CATARENA_FFMPEG_FUNCTION
    ok = all;
  }
};

} // namespace

const Library* Load(std::string* why) {
  static const Loading loading;
  if (why) *why = loading.why;
  return loading.ok ? &loading.library : nullptr;
}

bool Loaded() { return loaded; }

} // namespace ffmpeg
