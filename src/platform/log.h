#pragma once
// Developer log. Every subsystem logs through spdlog's default logger; the level
// comes from --log-level. Tests capture lines with LogCapture to check the ones
// the game promises ("App quit", " Enemy kill Itself", ...).
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog::sinks {
template <typename Mutex> class ringbuffer_sink;
}

// Text from outside the game (configuration values, file names, file contents)
// made safe for one log line: control characters (newlines, NUL, escape codes, also
// the C1 ones), bytes that are not UTF-8 and the backslash itself are written as
// \n, \t, \xNN, \u{NNNN}, \\, so such text can neither break a line nor forge one.
std::string LogSafe(std::string_view text);

// Parses "trace|debug|info|warn|error|critical|off"; false when the name is unknown.
bool SetLogLevel(std::string_view name);

// While alive, every log line (at any level) is also kept in memory.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;        // message text only, oldest first
  bool Contains(std::string_view message) const; // some line equals message exactly
  int Count(std::string_view message) const;     // lines equal to message
  void Clear();

private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink<std::mutex>> sink_;
  spdlog::level::level_enum previousLevel_;
};
