#pragma once
// Generated UI sprites by name. Icons are 128 x 128 RGBA; white icons take the
// Image's colour as a tint, coloured ones (coin, skill, lock, crown, items) are
// drawn in their own colours.
//
//   icon_coin icon_music_on icon_music_off icon_sound_on icon_sound_off icon_skill
//   icon_settings icon_shop icon_play icon_replay icon_arrow_left icon_arrow_right
//   icon_close icon_lock icon_check icon_crown icon_paw icon_star icon_gift
//   icon_cat icon_plus ui_circle ui_ring ui_rounded fx_skill_ready item_<slot>_<item> (slot
//   0 hat, 1 scarf, 2 nose; item 0..2; also named icon_hat_<k>, icon_scarf_<k>,
//   icon_nose_<k>); icon_kill and icon_alive are the paw and the cat head
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Texture;

namespace art {

// The sprite's texture (made on first use and kept), or null for an unknown name.
std::shared_ptr<Texture> SpriteTexture(std::string_view name);
const std::vector<std::string>& SpriteNames();

} // namespace art
