#pragma once
// Device services in a browser page: toasts on the game's own overlay, the page's
// language and reachability, links in a new tab, vibration and a screen kept awake
// where the browser has them.
// A page cannot launch other apps or schedule notifications without a server: those
// answer "no" and are logged once.
#include "platform/device.h"

class WebDevice : public Device {
public:
  void ShowToast(std::string_view message) override;
  void Vibrate(int milliseconds) override;
  bool IsNetworkReachable() override;
  std::string Language() override;
  std::string PackageId() override { return CATARENA_PACKAGE_ID; }
  bool OpenURL(std::string_view url) override;
  void SetKeepRunningInBackground(bool) override {}
  // The Screen Wake Lock where the browser has it (platform/web/PageScreen.h).
  void KeepScreenAwake(bool awake) override;
  bool HasLaunchIntentForPackage(std::string_view) override { return false; }
  void LaunchPackage(std::string_view) override {}
  void ScheduleNotification(const NotificationRequest& request) override;
  void CancelAllNotifications() override { notificationsAsked_ = 0; }

  // Notifications the game asked for since it last cancelled them all (none is shown).
  int notificationsAsked() const { return notificationsAsked_; }

private:
  bool notificationsLogged_ = false;
  int notificationsAsked_ = 0;
};
