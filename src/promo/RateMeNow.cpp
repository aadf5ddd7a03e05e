#include "promo/RateMeNow.h"

#include "platform/engine.h"
#include "promo/StoreLinks.h"

void RateMeNow::OnStart() {
  id_android = engine().device().PackageId();
  appleId = storelinks::AppleAppUrl(id_ios);
  androidAppUrl = storelinks::AndroidDetailsUrl(id_android);
}

void RateMeNow::ActiveRate() {
  if (!engine().device().IsNetworkReachable()) return;
  ++nTime;
  (void)engine().store().GetInt(key_rate); // read for the prompt that is not shown yet
}

void RateMeNow::ShowPopup(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&) {}

void RateMeNow::RateUs() {
  // Built from the device each time, so it works before this object has started.
  Device& device = engine().device();
  if (!device.OpenURL(storelinks::AndroidDetailsUrl(device.PackageId()))) device.ShowToast(kToastNoStorePage);
}
