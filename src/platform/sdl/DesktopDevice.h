#pragma once
// The device services on a Linux desktop.
#include "platform/device.h"
#include "platform/sdl/Notifier.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct _SDL_GameController;

class DesktopDevice : public Device {
public:
  struct Options {
    bool offline = false;          // --offline: never reachable
    std::string language;          // --language: a name or a locale; empty: the system's
    std::filesystem::path dataDir; // the pending notifications live under it
    std::string packageId = CATARENA_PACKAGE_ID;
    DesktopNotifier::Backend notifier = DesktopNotifier::Backend::None; // None: detect
  };
  explicit DesktopDevice(Options options);
  ~DesktopDevice() override;

  // The window draws toasts; until it is attached they are logged.
  std::function<void(std::string_view)> onToast;

  void ShowToast(std::string_view message) override;
  void Vibrate(int milliseconds) override;
  bool IsNetworkReachable() override;
  std::string Language() override;
  std::string PackageId() override { return options_.packageId; }
  bool OpenURL(std::string_view url) override;
  void SetKeepRunningInBackground(bool keep) override { keepRunning_ = keep; }
  bool keepRunningInBackground() const { return keepRunning_; }
  // SDL keeps the screen saver off while the game's window is open.
  void KeepScreenAwake(bool) override {}
  bool HasLaunchIntentForPackage(std::string_view packageId) override;
  void LaunchPackage(std::string_view packageId) override;
  void ScheduleNotification(const NotificationRequest& request) override;
  void CancelAllNotifications() override;

  DesktopNotifier& notifier() { return notifier_; }

  // --- pieces of the reachability check, visible for tests
  // /proc/net/route text: a default route (destination 0) that is up.
  static bool RouteTableHasDefault(std::string_view table);
  // Some interface other than loopback is up with a routable address.
  static bool HasUpInterface();

private:
  Options options_;
  DesktopNotifier notifier_;
  bool keepRunning_ = false;
  _SDL_GameController* controller_ = nullptr;
};
