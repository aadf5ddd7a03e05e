#pragma once
// Desktop local notifications. They must fire after the game has closed, so the
// waiting happens outside our process, with the first of these the machine offers:
//   1. per-user systemd timers (systemd-run --user) when a user manager answers,
//   2. `at` jobs when atd runs,
//   3. our own detached scheduler (a small POSIX sh loop started in its own
//      session) that reads its pending list from the data folder and exits when
//      nothing is left.
// Each notification carries an id under our own prefix, so cancelling removes
// exactly ours. They are shown with libnotify's notify-send.
#include "platform/device.h"

#include <filesystem>
#include <string>
#include <vector>

class DesktopNotifier {
public:
  enum class Backend { None, Systemd, At, Detached };
  static constexpr const char* kPrefix = "catarena-notify-";

  // `folder` holds the pending list (the data folder's "notifications/").
  explicit DesktopNotifier(std::filesystem::path folder, Backend forced = Backend::None);

  void Schedule(const NotificationRequest& request);
  void CancelAll();
  // Chosen on first use.
  Backend backend();

  // notify-send's arguments for a request (without the program itself).
  static std::vector<std::string> NotifySendArgs(const NotificationRequest& request);
  // systemd-run's full command line for a request.
  static std::vector<std::string> SystemdRunArgs(const NotificationRequest& request,
                                                 const std::string& notifySend);
  // The pending-list entry our scheduler and at jobs read.
  static std::string PendingEntry(const NotificationRequest& request, long long dueEpoch);
  static std::string UnitName(int id);

private:
  std::filesystem::path folder_;
  Backend backend_ = Backend::None;

  Backend Detect() const;
  std::filesystem::path WritePending(const NotificationRequest& request);
  void ScheduleSystemd(const NotificationRequest& request);
  void ScheduleAt(const NotificationRequest& request);
  void ScheduleDetached(const NotificationRequest& request);
  void EnsureScheduler();
};
