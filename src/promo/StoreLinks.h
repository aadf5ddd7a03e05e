#pragma once
// Store page links. The package id goes into a query value, so it is percent-encoded:
// ids from the promo configuration are outside input.
#include <string>
#include <string_view>

namespace storelinks {
std::string AndroidDetailsUrl(std::string_view packageId);
std::string AppleAppUrl(std::string_view storeId);
std::string PercentEncode(std::string_view text);
} // namespace storelinks
