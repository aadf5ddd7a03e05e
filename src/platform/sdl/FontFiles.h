#pragma once
// The font files the UI draws with, in fallback order: a run of text takes the
// first font that has its characters. This list is the only place that names
// them, so a build that packages fonts (the browser's) can ship the same files.
#include <span>

namespace sdl {

struct FontFile {
  const char* regular;
  const char* bold; // null: the regular face serves bold text too
};

// Comfortaa (the game's face), Noto for the scripts it lacks, Droid Sans Fallback
// for Chinese, Japanese and Korean (4 MB, against 20+ MB for a Noto CJK face), and
// DejaVu Sans last (symbols, emoji in outline).
std::span<const FontFile> UiFontChain();

} // namespace sdl
