/*
 * Starts external programs without a shell, either waiting for them or leaving them on their own.
 * Both routes prepare an Exec first, which finds the program and lays out its arguments, then fork
 * and call ExecChild. RunCommand feeds input, collects output and enforces a time limit, while
 * RunDetached forks twice so that the program outlives the game.
 */
#include "platform/desktop/NotifierCommand.h"

#include "platform/log.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace notifier {
namespace {
// Built before fork: the child only calls async-signal-safe functions.
struct Exec {
  std::string path;
  std::vector<std::string> args;
  std::vector<char*> argv;
  explicit Exec(const std::vector<std::string>& a) : args(a) {
    if (!args.empty()) path = FindProgram(args[0]);
    // These pointers lead into args, so args must not change afterwards, and a copied Exec would
    // still point into the original.
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
  bool ok() const { return !path.empty(); }
};

[[noreturn]] void ExecChild(const Exec& e) {
  execv(e.path.c_str(), e.argv.data());
  // 127 is the shell's code for a command that could not be run. _exit skips the exit handlers and
  // stdio buffers inherited from the parent.
  _exit(127);
}

void ToDevNull(int fd, int flags) {
  const int n = open("/dev/null", flags);
  if (n >= 0) {
    dup2(n, fd);
    // If fd was closed beforehand, open may return that very number, and closing it would undo the
    // work.
    if (n != fd) close(n);
  }
}
} // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    std::string_view dir =
        std::string_view(dirs).substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    std::string candidate(dir);
    candidate.push_back('/');
    candidate.append(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// Returns the exit code, or -1 when the program could not be started, ran out of time or was ended
// by a signal.
int RunCommand(const std::vector<std::string>& argv, std::string* output, double timeoutSeconds,
               const std::string& input) {
  Exec e(argv);
  if (!e.ok()) return -1;
  int out[2], in[2];
  // Close-on-exec keeps the pipe ends out of the new program; the copies dup2 makes on 0, 1 and 2
  // do not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {out[0], out[1], in[0], in[1]}) close(fd);
    return -1;
  }
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    ExecChild(e);
  }
  // The parent must drop its write end, or read would never report the end of the output.
  close(out[1]);
  close(in[0]);
  if (!input.empty()) {
    // A child that exits without reading its input would otherwise raise SIGPIPE and end the game.
    const sighandler_t old = signal(SIGPIPE, SIG_IGN);
    ssize_t w = write(in[1], input.data(), input.size());
    (void)w;
    signal(SIGPIPE, old);
  }
  // Closing gives the child end of input, which a program such as at waits for.
  close(in[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  bool timedOut = false;
  char buf[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      timedOut = r == 0;
      break;
    }
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    // Output is drained even when nobody wants it, so that a full pipe cannot block the child.
    if (output) output->append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (timedOut) {
    kill(pid, SIGKILL);
    spdlog::warn("notifier: '{}' timed out", argv[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (timedOut || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool RunDetached(const std::vector<std::string>& argv) {
  Exec e(argv);
  if (!e.ok()) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // A new session separates the program from the game's terminal. The middle process exits at
    // once, so the grandchild is adopted by the system and the game has no zombie to collect
    // later.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    ToDevNull(0, O_RDONLY);
    ToDevNull(1, O_WRONLY);
    ToDevNull(2, O_WRONLY);
    // Files the game opened without close-on-exec would otherwise stay open in the long-lived
    // program.
    closefrom(3);
    ExecChild(e);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // True means the second fork worked; a failing exec in the grandchild is not reported.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace notifier
