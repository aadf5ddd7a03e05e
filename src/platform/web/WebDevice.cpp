/*
 * Carries the game's device calls over to the browser, through inline JavaScript, the page's
 * library functions or shared SDL helpers; the only state is a notification count and a
 * logged-once flag.
 */
#include "platform/web/WebDevice.h"

#include "platform/log.h"
#include "platform/sdl/Locale.h"
#include "platform/sdl/ToastOverlay.h"
#include "platform/web/PagePlatform.h"
#include "platform/web/PageScreen.h"

#include <emscripten.h>

#include <string>

void WebDevice::ShowToast(std::string_view message) { ShowToastOverlay(std::string(message)); }

void WebDevice::Vibrate(int milliseconds) {
  EM_ASM(
      {
        if (navigator.vibrate) navigator.vibrate($0);
      },
      milliseconds);
}

void WebDevice::KeepScreenAwake(bool awake) { catarena_screen_keep_awake(awake ? 1 : 0); }

// False means surely offline; true only means some network is connected, so a request can still
// fail.
bool WebDevice::IsNetworkReachable() {
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

std::string WebDevice::Language() { return SystemLanguage(); } // SDL reads navigator.languages

bool WebDevice::OpenURL(std::string_view url) {
  const std::string link(url);
  if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0 && link.rfind("market://", 0) != 0) {
    spdlog::warn("device: refused to open '{}'", LogSafe(link));
    return false;
  }
  // A window that opened is a success; a blocked pop-up is not.
  return catarena_page_open_url(link.c_str()) != 0;
}

void WebDevice::ScheduleNotification(const NotificationRequest& request) {
  // Counted before the early return, so repeats that log nothing still add up.
  ++notificationsAsked_;
  if (notificationsLogged_) return;
  notificationsLogged_ = true;
  spdlog::info("device: notifications are not available in a page ('{}' not scheduled)",
               LogSafe(request.title));
}
