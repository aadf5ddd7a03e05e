#pragma once
// Device services: what the phone offers the game beyond the scene. Each has a
// desktop backend (platform/sdl/) and the recording backend below, which tests
// and headless runs use.
#include <array>
#include <string>
#include <string_view>
#include <vector>

// A local notification to show after a delay, even when the game is closed.
struct NotificationRequest {
  std::string title;
  std::string message;
  long delaySeconds = 0;
  std::string smallIcon; // icon names as the platform knows them
  std::string largeIcon;
  std::string channel; // grouping on the device
  int importance = 3;  // 0 (min) .. 4 (high)
  int id = 0;          // the app's own id for it
  std::string ticker;  // accessibility / status-bar text
  bool sound = true;
  bool vibrate = true;
  bool lights = true;
  std::array<float, 4> smallIconColor{1, 1, 1, 1}; // RGBA tint
};

class Device {
public:
  virtual ~Device() = default;
  virtual void ShowToast(std::string_view message) = 0;
  // Buzzes the phone (and rumbles the first gamepad) for about this long: briefly
  // for a bump the player is in, long when the match is lost.
  static constexpr int kHitVibrationMs = 60;
  static constexpr int kLossVibrationMs = 400;
  virtual void Vibrate(int milliseconds) = 0;
  virtual bool IsNetworkReachable() = 0;
  // The device language as one of the language names the flag lookup knows
  // ("English", "Vietnamese", ...).
  virtual std::string Language() = 0;
  virtual std::string PackageId() = 0;
  // False when the link could not be handed to a browser (none there, or it failed).
  virtual bool OpenURL(std::string_view url) = 0;
  // Keep the game loop running while the app is in the background.
  virtual void SetKeepRunningInBackground(bool keep) = 0;
  // Keep the screen from dimming and locking (true) or let it sleep again (false).
  virtual void KeepScreenAwake(bool awake) = 0;
  // Package query: whether an app with this id is installed and can be launched.
  virtual bool HasLaunchIntentForPackage(std::string_view packageId) = 0;
  virtual void LaunchPackage(std::string_view packageId) = 0;
  virtual void ScheduleNotification(const NotificationRequest& request) = 0;
  virtual void CancelAllNotifications() = 0;
};

// Remembers every call; answers from its public fields. Toasts are also logged.
class RecordingDevice : public Device {
public:
  std::vector<std::string> toasts;
  std::vector<std::string> openedUrls;
  std::vector<std::string> launchedPackages;
  std::vector<NotificationRequest> scheduled; // pending notifications
  std::vector<std::string> installedPackages;
  int vibrations = 0;
  int lastVibrationMs = 0;
  int cancelAllCount = 0;
  bool reachable = true;
  bool keepRunningInBackground = false;
  bool screenAwake = false;
  int screenAwakeChanges = 0; // calls that changed it
  std::string language = "English";
  std::string packageId = CATARENA_PACKAGE_ID;

  void ShowToast(std::string_view message) override;
  void Vibrate(int milliseconds) override {
    ++vibrations;
    lastVibrationMs = milliseconds;
  }
  bool IsNetworkReachable() override { return reachable; }
  std::string Language() override { return language; }
  std::string PackageId() override { return packageId; }
  bool openUrlWorks = true; // what OpenURL answers
  bool OpenURL(std::string_view url) override {
    openedUrls.emplace_back(url);
    return openUrlWorks;
  }
  void SetKeepRunningInBackground(bool keep) override { keepRunningInBackground = keep; }
  void KeepScreenAwake(bool awake) override {
    if (awake != screenAwake) ++screenAwakeChanges;
    screenAwake = awake;
  }
  bool HasLaunchIntentForPackage(std::string_view id) override;
  void LaunchPackage(std::string_view id) override { launchedPackages.emplace_back(id); }
  void ScheduleNotification(const NotificationRequest& request) override { scheduled.push_back(request); }
  void CancelAllNotifications() override {
    ++cancelAllCount;
    scheduled.clear();
  }
};
