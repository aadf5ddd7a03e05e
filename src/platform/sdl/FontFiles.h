#pragma once
// The font files the UI draws with, in fallback order: a run of text takes the
// first font that has its characters. font_chain.txt beside this header is the only
// place that names them, so a build that packages fonts (the browser's) ships the
// same files.
#include <span>

namespace sdl {

struct FontFile {
  const char* regular;
  const char* bold; // null: the regular face serves bold text too
};

// The chain of font_chain.txt: Comfortaa, Noto, Droid Sans Fallback, DejaVu Sans.
std::span<const FontFile> UiFontChain();

} // namespace sdl
