/*
 * Pausing walks the parallel title, des and time arrays with one index and hands the device a
 * request per entry; resuming cancels them, so the delays start afresh at the next pause.
 */
#include "reengage/Notification.h"

#include "platform/device.h"
#include "platform/engine.h"

void Notification::OnAppPause(bool pause) {
  if (pause)
    ScheduleCustom();
  else
    engine().device().CancelAllNotifications();
}

void Notification::ScheduleCustom() {
  Device& device = engine().device();
  for (size_t i = 0; i < time.size(); ++i) {
    // Days to seconds: 14 gives 1209600, which fits int32_t.
    const int32_t seconds = time[i] * 86400;
    NotificationRequest request;
    // The id is not kept, so cancelling goes through the cancel-all call.
    request.id = engine().random().Range(0, 2147483647);
    request.title = title[i];
    request.message = des[i];
    request.ticker = des[i];
    request.delaySeconds = seconds;
    request.sound = true;
    request.vibrate = true;
    request.lights = true;
    request.smallIcon = "message";
    request.smallIconColor = {1, 1, 1, 1};
    request.largeIcon = "app_icon";
    device.ScheduleNotification(request);
  }
}

void Notification::CancelAllNotification() { engine().device().CancelAllNotifications(); }

void Notification::RegisterNotification() {}
