#pragma once
// The desktop icon: the ginger cat's face on a round badge, painted with the same
// painter as the game's sprites. tools/catarena_icon.cpp writes it at build time.
#include <memory>

class Texture;

namespace art {

// A square RGBA icon of `size` pixels (top row first); the picture scales with the
// size, so every size shows the same face.
std::shared_ptr<Texture> AppIcon(int size);

} // namespace art
