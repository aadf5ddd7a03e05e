#include "platform/sdl/FontFiles.h"

namespace sdl {
namespace {
#define CATARENA_NOTO(name)                                                                                  \
  FontFile {                                                                                                 \
    "/usr/share/fonts/truetype/noto/NotoSans" name "-Regular.ttf",                                           \
        "/usr/share/fonts/truetype/noto/NotoSans" name "-Bold.ttf"                                           \
  }

constexpr FontFile kChain[] = {
    {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
     "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"},
    CATARENA_NOTO("Arabic"),
    CATARENA_NOTO("Hebrew"),
    CATARENA_NOTO("Devanagari"),
    CATARENA_NOTO("Bengali"),
    CATARENA_NOTO("Gurmukhi"),
    CATARENA_NOTO("Gujarati"),
    CATARENA_NOTO("Tamil"),
    CATARENA_NOTO("Telugu"),
    CATARENA_NOTO("Kannada"),
    CATARENA_NOTO("Malayalam"),
    CATARENA_NOTO("Sinhala"),
    CATARENA_NOTO("Thai"),
    CATARENA_NOTO("Lao"),
    CATARENA_NOTO("Khmer"),
    CATARENA_NOTO("Myanmar"),
    CATARENA_NOTO("Georgian"),
    CATARENA_NOTO("Armenian"),
    CATARENA_NOTO("Ethiopic"),
    {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", nullptr},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};
#undef CATARENA_NOTO
} // namespace

std::span<const FontFile> UiFontChain() { return kChain; }

} // namespace sdl
