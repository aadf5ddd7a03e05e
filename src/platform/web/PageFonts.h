#pragma once
// The other scripts' fonts in the page. The page starts with the UI font alone, cut down
// to the game's own texts and Latin; when a line needs a character no face of the chain
// has, FontFaces tells AskPageForFont, and the page (page_fonts.js) fetches the fonts of
// the chain's first entry that has it, writes them into its file system at the chain's
// paths and calls catarena_fonts_added (app/WebRunner.cpp): the game opens them and
// shapes its text anew. A name in Latin never fetches anything.
#include <cstdint>

namespace web {

// FontFaces::LackingListener of the page: returns at once, the fonts come later.
void AskPageForFont(uint32_t codepoint);

} // namespace web
