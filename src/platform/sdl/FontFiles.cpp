#include "platform/sdl/FontFiles.h"

#include "platform/sdl/FontChainTable.h" // made from font_chain.txt at configure time

namespace sdl {

std::span<const FontFile> UiFontChain() { return kFontChainTable; }

} // namespace sdl
