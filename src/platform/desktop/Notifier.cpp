/*
 * Delivers notifications later through whichever outside scheduler is available. Schedule asks
 * backend() for the choice, made once and kept, and hands the request to the matching method. The
 * systemd path puts the whole notification on a command line, while the at and detached paths
 * store it as a pending file that a shell script reads when due. CancelAll undoes the backend's
 * own bookkeeping and then deletes the pending files. UnitName ties these together, as timers and
 * files share its prefix.
 */
#include "platform/desktop/Notifier.h"

#include "platform/desktop/NotifierCommand.h"
#include "platform/desktop/NotifierScripts.h"
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/types.h>

namespace fs = std::filesystem;

namespace {
// Maps importance to notify-send's three levels: 1 and below is low, 2 and 3 are normal, 4 and
// above is critical.
const char* Urgency(int importance) {
  if (importance <= 1) return "low";
  if (importance >= 4) return "critical";
  return "normal";
}

// The notification service's small-icon kinds as freedesktop icon names.
std::string IconName(const std::string& kind) {
  static const std::pair<const char*, const char*> kIcons[] = {
      {"bell", "dialog-information"}, {"clock", "appointment-soon"},   {"event", "x-office-calendar"},
      {"heart", "emblem-favorite"},   {"message", "mail-message-new"}, {"star", "starred"}};
  for (const auto& [k, icon] : kIcons)
    if (kind == k) return icon;
  return "dialog-information";
}

// Keeps the title to a single line, because a line break in it would shift the fields that follow
// in a pending entry.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// For the at job only: a path in single quotes. Paths with line breaks are refused.
bool ShellQuote(const std::string& text, std::string& out) {
  if (text.find_first_of("\n\r") != std::string::npos || text.find('\0') != std::string::npos) return false;
  out = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return true;
}

// Looks through the numeric folders of /proc for a process whose comm is "atd". The at program can
// be installed without its daemon, and its jobs would then wait unrun.
bool AtdRunning() {
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream comm(it->path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == "atd") return true;
  }
  return false;
}

bool IsOurFile(const std::string& name) {
  const std::string prefix = DesktopNotifier::kPrefix;
  // The 8 is the length of ".pending", and the strict comparison asks for at least one character
  // between prefix and suffix, as in "catarena-notify-7.pending".
  return name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 8 &&
         name.compare(name.size() - 8, 8, ".pending") == 0;
}
} // namespace

DesktopNotifier::DesktopNotifier(fs::path folder, Backend forced)
    : folder_(std::move(folder)), backend_(forced) {}

DesktopNotifier::Backend DesktopNotifier::backend() {
  // None stands for "not chosen yet". Detect never returns it, so probing happens at most once per
  // notifier, and a backend forced in the constructor skips it.
  if (backend_ == Backend::None) {
    backend_ = Detect();
    // Indexed by the enum's value, so the order must follow Backend.
    static const char* kNames[] = {"none", "systemd user timers", "at jobs", "detached scheduler"};
    spdlog::info("notifications: using {}", kNames[static_cast<int>(backend_)]);
  }
  return backend_;
}

DesktopNotifier::Backend DesktopNotifier::Detect() const {
  // Finding systemd-run is not enough: the query succeeds only if a user manager answers, and the
  // 3 second limit keeps a hanging one from stalling the caller for long.
  if (!notifier::FindProgram("systemd-run").empty() &&
      notifier::RunCommand({"systemctl", "--user", "show-environment"}, nullptr, 3.0) == 0)
    return Backend::Systemd;
  // atrm is required too, since CancelAll removes jobs with it.
  if (!notifier::FindProgram("at").empty() && !notifier::FindProgram("atrm").empty() && AtdRunning())
    return Backend::At;
  return Backend::Detached;
}

std::string DesktopNotifier::UnitName(int id) {
  // The sign is dropped, so -7 and 7 both give "catarena-notify-7".
  return std::string(kPrefix) + std::to_string(id < 0 ? -id : id);
}

std::vector<std::string> DesktopNotifier::NotifySendArgs(const NotificationRequest& r) {
  std::vector<std::string> args{"--app-name=catarena", std::string("--urgency=") + Urgency(r.importance),
                                "--icon=" + IconName(r.smallIcon)};
  if (r.sound) args.emplace_back("--hint=string:sound-name:message-new-instant");
  args.emplace_back("--"); // a title starting with '-' stays a title
  args.push_back(OneLine(r.title));
  // The message keeps its line breaks, unlike the title.
  args.push_back(r.message);
  return args;
}

std::vector<std::string> DesktopNotifier::SystemdRunArgs(const NotificationRequest& r,
                                                         const std::string& notifySend) {
  // A delay of 0 or less becomes "--on-active=1s". --collect unloads the unit even after a
  // failure, which frees its name for the next use of the id, and AccuracySec replaces systemd's
  // default leeway of a minute.
  std::vector<std::string> args{"systemd-run",
                                "--user",
                                "--quiet",
                                "--collect",
                                "--unit=" + UnitName(r.id),
                                "--on-active=" + std::to_string(std::max(1L, r.delaySeconds)) + "s",
                                "--timer-property=AccuracySec=1s"};
  // notify-send will run under the user manager, whose environment may lack the session's bus and
  // display; variables that are unset here are left out.
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name)) args.push_back(std::string("--setenv=") + name + "=" + value);
  // Ends systemd-run's own options; the second "--", from NotifySendArgs, does the same for
  // notify-send.
  args.emplace_back("--");
  args.push_back(notifySend);
  for (auto& a : NotifySendArgs(r)) args.push_back(std::move(a));
  return args;
}

std::string DesktopNotifier::PendingEntry(const NotificationRequest& r, long long dueEpoch) {
  std::ostringstream out;
  // One field per line: due time, urgency, icon, sound flag, title. The message comes last because
  // it may span several lines.
  out << dueEpoch << '\n'
      << Urgency(r.importance) << '\n'
      << IconName(r.smallIcon) << '\n'
      << (r.sound ? 1 : 0) << '\n'
      << OneLine(r.title) << '\n'
      << r.message << '\n';
  return out.str();
}

void DesktopNotifier::Schedule(const NotificationRequest& request) {
  switch (backend()) {
  case Backend::Systemd:
    ScheduleSystemd(request);
    break;
  case Backend::At:
    ScheduleAt(request);
    break;
  default:
    ScheduleDetached(request);
    break;
  }
}

// Returns an empty path on failure, which callers take as the sign to stop. The name comes from
// the id, so scheduling an id again replaces its entry.
fs::path DesktopNotifier::WritePending(const NotificationRequest& request) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const fs::path path = folder_ / (UnitName(request.id) + ".pending");
  const fs::path temp = folder_ / (UnitName(request.id) + ".writing");
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << PendingEntry(request, Now() + request.delaySeconds);
    if (!out) {
      spdlog::warn("notifications: cannot write '{}'", temp.string());
      return {};
    }
  }
  fs::rename(temp, path, ec); // whole entries only: the scheduler may be reading
  if (ec) {
    spdlog::warn("notifications: cannot write '{}': {}", path.string(), ec.message());
    return {};
  }
  return path;
}

void DesktopNotifier::ScheduleSystemd(const NotificationRequest& request) {
  // Resolved with the game's PATH, so the unit does not depend on the user manager's.
  const std::string notifySend = notifier::FindProgram("notify-send");
  if (notifySend.empty()) {
    spdlog::warn("notifications: notify-send not found");
    return;
  }
  std::string output;
  if (notifier::RunCommand(SystemdRunArgs(request, notifySend), &output) != 0)
    spdlog::warn("notifications: systemd-run failed: {}", output);
}

void DesktopNotifier::ScheduleAt(const NotificationRequest& request) {
  const fs::path pending = WritePending(request);
  if (pending.empty()) return;
  const fs::path fire = folder_ / "fire.sh";
  {
    // Rewritten for each request, so the script on disk matches the running program.
    std::ofstream out(fire, std::ios::binary | std::ios::trunc);
    out << notifier::kFireScript;
  }
  std::string qFire, qPending;
  if (!ShellQuote(fire.string(), qFire) || !ShellQuote(pending.string(), qPending)) {
    spdlog::warn("notifications: data folder path not usable for at jobs");
    return;
  }
  // The job names only our own files; the texts stay in the pending entry.
  const std::string job = "/bin/sh " + qFire + " " + qPending + "; rm -f " + qPending + "\n";
  const std::time_t due = static_cast<std::time_t>(Now() + request.delaySeconds);
  std::tm local{};
  // at -t reads local time as year, month, day, hour and minute, then the seconds after a dot:
  // 09:05:30 ends in "0905.30". The result takes 15 characters, well within the buffer.
  localtime_r(&due, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d%H%M.%S", &local);
  std::string output;
  if (notifier::RunCommand({"at", "-M", "-t", when}, &output, 5.0, job) != 0) {
    spdlog::warn("notifications: at failed: {}", output);
    return;
  }
  // at announces the job on stderr, which RunCommand captures along with stdout. From "job 12 at
  // ..." the number 12 is kept in at-jobs for CancelAll.
  const auto pos = output.find("job ");
  if (pos == std::string::npos) return;
  std::istringstream in(output.substr(pos + 4));
  long jobId = -1;
  if (in >> jobId && jobId >= 0) std::ofstream(folder_ / "at-jobs", std::ios::app) << jobId << '\n';
}

void DesktopNotifier::ScheduleDetached(const NotificationRequest& request) {
  // The entry must exist before the scheduler starts, as the scheduler exits when it finds nothing
  // left.
  if (WritePending(request).empty()) return;
  EnsureScheduler();
}

void DesktopNotifier::EnsureScheduler() {
  std::ifstream pidFile(folder_ / "scheduler.lock" / "pid");
  long pid = 0;
  // Signal 0 only tests that the process exists. Its number may since have gone to another
  // program, so the command line is checked for the scheduler's name as well.
  if (pidFile >> pid && pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (text.find("catarena-notify-scheduler") != std::string::npos) return; // it is running
  }
  // After "sh -c script", the next argument becomes the script's $0 and the folder its $1. That $0
  // is the name searched for above.
  if (!notifier::RunDetached(
          {"sh", "-c", notifier::kSchedulerScript, "catarena-notify-scheduler", folder_.string()}))
    spdlog::warn("notifications: cannot start the scheduler");
}

void DesktopNotifier::CancelAll() {
  const Backend b = backend();
  if (b == Backend::Systemd) {
    // No shell is involved, so systemctl itself matches the pattern, against the names made by
    // UnitName.
    notifier::RunCommand({"systemctl", "--user", "stop", std::string(kPrefix) + "*.timer"});
  }
  if (b == Backend::At) {
    std::ifstream jobs(folder_ / "at-jobs");
    std::vector<std::string> args{"atrm"};
    long id = 0;
    while (jobs >> id)
      if (id >= 0) args.push_back(std::to_string(id));
    // args starts with "atrm" itself, so a size of 1 means no job was recorded.
    if (args.size() > 1) notifier::RunCommand(args);
    std::error_code ec;
    fs::remove(folder_ / "at-jobs", ec);
  }
  // The pending list: only our own entries, whatever else the folder holds.
  std::error_code ec;
  // Runs for each backend. A detached scheduler needs no signal: with its entries gone it ends by
  // itself. increment sets ec anew, so a failed removal does not stop the walk.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsOurFile(name)) fs::remove(it->path(), ec);
  }
}
