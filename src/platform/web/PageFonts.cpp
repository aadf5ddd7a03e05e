#include "platform/web/PageFonts.h"

// page_fonts.js (linked with --js-library): a misspelt name fails the link.
extern "C" void catarena_page_font_lacking(uint32_t codepoint);

namespace web {

void AskPageForFont(uint32_t codepoint) { catarena_page_font_lacking(codepoint); }

} // namespace web
