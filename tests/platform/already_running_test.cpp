// A second game started on a data folder a game is playing on, the way a person starts it: in
// a window, from the menu, with no terminal to read. It says in a window of its own that the
// game is already running, waits for the person to close that, and exits without playing.
#include "support/TestScratch.h"
#include "support/XvfbRerun.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Catarena is already running";

// `catarena ARGS`, its output to `log`.
pid_t Start(const std::vector<std::string>& args, const fs::path& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(CATARENA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(CATARENA_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// The exit status once `pid` ends within `seconds`; none if it is still running then.
std::optional<int> WaitExit(pid_t pid, double seconds) {
  const auto until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < until);
  return std::nullopt;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A top-level window's title, as a window manager would show it.
std::string Title(Display* display, Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

// The shown top-level windows' titles, and the one titled `wanted` if it is among them.
std::vector<std::string> Windows(Display* display, const char* wanted, Window& found) {
  std::vector<std::string> titles;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return titles;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    titles.push_back(Title(display, children[i]));
    if (titles.back() == wanted) found = children[i];
  }
  if (children) XFree(children);
  return titles;
}

// Enter, pressed and let go on `window`: the dialog's default button.
void PressEnter(Display* display, Window window) {
  for (const int type : {KeyPress, KeyRelease}) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = display;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
  }
  XFlush(display);
}

class Processes {
public:
  ~Processes() {
    for (const pid_t pid : pids_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t Add(pid_t pid) {
    pids_.push_back(pid);
    return pid;
  }
  void Reaped(pid_t pid) { std::erase(pids_, pid); }

private:
  std::vector<pid_t> pids_;
};

} // namespace

TEST(AlreadyRunning, ASecondWindowOnAFolderInUseSaysSoAndPlaysNothing) {
  if (testsupport::RanUnderXvfb()) return;
  const fs::path dir = testsupport::TestScratchDir();
  const fs::path data = dir / "data";
  Processes processes;

  // The game already running on the folder: matches on its store, for as long as the test.
  const pid_t first = processes.Add(Start({"sim", "--persist", "--data-dir", data.string(), "--matches",
                                           "1000000", "--seed", "1", "--log-level", "off"},
                                          dir / "first.log"));
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (!fs::exists(data / "settings.db") && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(data / "settings.db"))
      << "the first game made no store: " << ReadAll(dir / "first.log");

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const pid_t second =
      processes.Add(Start({"--data-dir", data.string(), "--log-level", "warn"}, dir / "second.log"));
  Window dialog = 0;
  std::vector<std::string> shown;
  for (const auto end = Clock::now() + std::chrono::seconds(60); !dialog && Clock::now() < end;) {
    shown = Windows(display, kTitle, dialog);
    if (!dialog) {
      const std::optional<int> exited = WaitExit(second, 0.1);
      ASSERT_FALSE(exited) << "the second game ended (" << *exited
                           << ") with nothing shown: " << ReadAll(dir / "second.log");
    }
  }
  ASSERT_NE(dialog, 0u) << "no window titled \"" << kTitle << "\"; shown: " << testing::PrintToString(shown);
  EXPECT_EQ(shown.size(), 1u) << "a window besides the message: " << testing::PrintToString(shown);
  EXPECT_FALSE(WaitExit(second, 0.5)) << "the message went before the person could read it";

  PressEnter(display, dialog);
  const std::optional<int> status = WaitExit(second, 30);
  ASSERT_TRUE(status) << "the second game did not end once its message was closed";
  processes.Reaped(second);
  EXPECT_EQ(*status, 1);
  const std::string said = ReadAll(dir / "second.log");
  EXPECT_NE(said.find("already running"), std::string::npos) << said;
  EXPECT_NE(said.find(data.string()), std::string::npos) << "the folder is not named: " << said;
  EXPECT_FALSE(WaitExit(first, 0)) << "the first game stopped";
  XCloseDisplay(display);
}
