/*
 * Provides device services on the desktop through SDL, the kernel's network tables and external
 * programs. Rumble looks for a controller when it is first needed, reachability tries the route
 * table before the interfaces, and notifications pass to notifier_, which works under the data
 * folder. A missing controller, toast overlay or xdg-open ends in a log line, not an exception.
 */
#include "platform/desktop/DesktopDevice.h"

#include "platform/log.h"
#include "platform/sdl/Locale.h"
#include "platform/sdl/ToastOverlay.h"

#include <SDL.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <unistd.h>

// notifier_ is built from options_, since the parameter has been moved from by then; options_ must
// therefore stay declared ahead of notifier_ in the class.
DesktopDevice::DesktopDevice(Options options)
    : options_(std::move(options)), notifier_(options_.dataDir / "notifications", options_.notifier) {}

DesktopDevice::~DesktopDevice() {
  if (controller_) SDL_GameControllerClose(controller_);
}

void DesktopDevice::ShowToast(std::string_view message) {
  if (options_.toasts)
    options_.toasts->Push(std::string(message));
  else
    spdlog::info("toast: {}", message);
}

void DesktopDevice::Vibrate(int milliseconds) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    // A controller unplugged since the last call is closed here, so that the loop below can pick
    // up another one.
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
    for (int i = 0; !controller_ && i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    // At least 1 ms, which also keeps a negative duration from wrapping to a huge unsigned one.
    // The strength 0xC000 is about three quarters of the 0xFFFF maximum on both motors.
    const Uint32 ms = static_cast<Uint32>(std::max(milliseconds, 1));
    if (controller_ && SDL_GameControllerRumble(controller_, 0xC000, 0xC000, ms) == 0) return;
  }
  spdlog::debug("vibrate");
}

// Expects the text of /proc/net/route, whose addresses and flags are hexadecimal. A line beginning
// "eth0 00000000 0102A8C0 0003" counts: the destination is all zeros and flags 3 include the up
// bit. Lines with fewer than four readable fields are skipped.
bool DesktopDevice::RouteTableHasDefault(std::string_view table) {
  std::istringstream in{std::string(table)};
  std::string line;
  std::getline(in, line); // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway;
    unsigned flags = 0;
    if (!(fields >> iface >> destination >> gateway >> std::hex >> flags)) continue;
    constexpr unsigned kRouteUp = 0x1;
    if (destination == "00000000" && (flags & kRouteUp) && iface != "lo") return true;
  }
  return false;
}

bool DesktopDevice::HasUpInterface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before the family is
    // read.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
        !(a->ifa_flags & IFF_RUNNING))
      continue;
    if (a->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      const uint32_t ip = ntohl(in->sin_addr.s_addr);
      found = (ip >> 16) != 0xA9FE && ip != 0; // link-local 169.254/16 does not count
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      found = !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
  }
  freeifaddrs(list);
  return found;
}

// Judges by local configuration and sends nothing. The route table covers IPv4 only, so a machine
// with just IPv6 is recognised by its interface addresses; these also decide when the table cannot
// be opened.
bool DesktopDevice::IsNetworkReachable() {
  if (options_.offline) return false;
  std::ifstream route("/proc/net/route");
  if (route) {
    std::ostringstream text;
    text << route.rdbuf();
    if (RouteTableHasDefault(text.str())) return true;
  }
  return HasUpInterface();
}

std::string DesktopDevice::Language() {
  return options_.language.empty() ? SystemLanguage() : ResolveLanguage(options_.language);
}

namespace {
// SDL hands links to xdg-open in a detached child and cannot tell when it is
// missing; looked up on PATH first, as execlp would.
bool XdgOpenOnPath() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/bin:/usr/bin"; // execlp's search without a PATH
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // An empty PATH entry means the current directory, so "/usr/bin::/bin" tries three places.
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "xdg-open";
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}
} // namespace

bool DesktopDevice::OpenURL(std::string_view url) {
  // Only web links: a file: or option-looking "URL" would reach xdg-open as is.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    spdlog::warn("device: refused to open '{}'", url);
    return false;
  }
  if (!XdgOpenOnPath()) {
    spdlog::warn("device: no xdg-open on PATH to open '{}'", url);
    return false;
  }
  // SDL needs a terminated string, which a string_view does not promise.
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) {
    spdlog::warn("device: cannot open '{}': {}", text, SDL_GetError());
    return false;
  }
  return true;
}

bool DesktopDevice::HasLaunchIntentForPackage(std::string_view packageId) {
  // On the desktop only the game itself is "installed".
  return packageId == options_.packageId;
}

void DesktopDevice::LaunchPackage(std::string_view packageId) {
  spdlog::info("device: no launcher for '{}' on the desktop", packageId);
}

void DesktopDevice::ScheduleNotification(const NotificationRequest& request) {
  // Without a data folder the notifier's path would be a bare "notifications", relative to the
  // working directory.
  if (options_.dataDir.empty()) return;
  notifier_.Schedule(request);
}

void DesktopDevice::CancelAllNotifications() {
  if (options_.dataDir.empty()) return;
  notifier_.CancelAll();
}
