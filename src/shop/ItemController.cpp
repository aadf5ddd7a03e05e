/*
 * Passes a tap, with this item's slot and number, to the shop above and displays its price.
 */
#include "shop/ItemController.h"

#include "shop/ShopController.h"

#include <string>

void ItemController::btnItemClicked() {
  auto* shop = GetComponentInParent<ShopController>();
  if (!shop) return;
  shop->PreviewAtIndex(index);
}

void ItemController::OnSetPrice(int p) {
  price = p;
  if (priceText) priceText->text = std::to_string(p);
}
