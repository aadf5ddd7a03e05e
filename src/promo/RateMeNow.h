#pragma once
// Counts won matches while online and keeps the store links; the rate button opens
// the game's own store page.
#include "platform/scene.h"

#include <string>

class RateMeNow : public Behaviour {
public:
  static constexpr const char* kToastNoStorePage = "Could not open the store page";

  std::string id_android = CATARENA_PACKAGE_ID;
  std::string id_ios = CATARENA_STORE_ID;
  std::string key_rate = "rated";
  int nTime = 0;
  std::string appleId;
  std::string androidAppUrl;

  void ActiveRate();
  void ShowPopup(const std::string& title, const std::string& des, const std::string& btn_rate,
                 const std::string& btn_no, const std::string& later);
  // Opens the store page of the running app's own package, online or not; says so
  // in a toast when the device cannot open it.
  void RateUs();

  void OnStart() override;
};
