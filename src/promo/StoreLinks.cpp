/*
 * Appends an id to a fixed store prefix, passing it through PercentEncode first so that it cannot
 * add parameters or path parts.
 */
#include "promo/StoreLinks.h"

namespace storelinks {

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A plain char may be negative; unsigned keeps c >> 4 within 0 to 15.
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-' || c == '~';
    if (plain) {
      out += ch;
    } else {
      // A space, 0x20, becomes "%20".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string AndroidDetailsUrl(std::string_view packageId) {
  return "https://play.google.com/store/apps/details?id=" + PercentEncode(packageId);
}

std::string AppleAppUrl(std::string_view storeId) {
  return "https://apps.apple.com/app/id" + PercentEncode(storeId);
}

} // namespace storelinks
