#include "platform/sdl/FontFiles.h"

namespace sdl {
namespace {
// Full paths, one per string: the browser build (cmake/Web.cmake) reads them from here.
constexpr FontFile kChain[] = {
    {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
     "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansBengali-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansGurmukhi-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansGurmukhi-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansGujarati-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansGujarati-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansTamil-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansTamil-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansTelugu-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansTelugu-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansKannada-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansKannada-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansMalayalam-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansMalayalam-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansSinhala-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansSinhala-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansThai-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansLao-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansLao-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansKhmer-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansKhmer-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansMyanmar-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansMyanmar-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansGeorgian-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansArmenian-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansEthiopic-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansEthiopic-Bold.ttf"},
    {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", nullptr},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};
} // namespace

std::span<const FontFile> UiFontChain() { return kChain; }

} // namespace sdl
