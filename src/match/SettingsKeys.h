#pragma once
// The keys of the settings store: everything the game remembers between launches.
// Absent ints read as 0 and absent strings as "" (see platform/store.h), which is
// exactly the fresh-install state of every key below.
#include <string_view>

struct SettingsKeys {
  // int: index into GameManager.CatMat of the body skin picked in the lobby (absent: 0).
  static constexpr std::string_view kPlayerSkin = "player_skin";
  // string: the skin record's JSON (absent: no skin part worn).
  static constexpr std::string_view kSkinStage = "skin_stage";
  // string: present once the guide has been closed; only its presence counts.
  static constexpr std::string_view kGuide = "guide";
  // value written under kGuide by CloseGuide().
  static constexpr std::string_view kGuideSeen = "guided";
  // int: the coin balance (absent: 0).
  static constexpr std::string_view kCoin = "key_coin";
  // string: the player's display name (absent: the label shows "No Name").
  static constexpr std::string_view kPlayerName = "player_name";
  // int: read after won matches, never written by the game.
  static constexpr std::string_view kRated = "rated";
};
