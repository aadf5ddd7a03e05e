#include "app/AppOptions.h"
#include "app/Simulator.h"
#include "app/desktop/Session.h"
#include "app/desktop/WindowRunner.h"
#include "platform/log.h"

#include <cstdlib>
#include <iostream>

namespace {
// The XDG base-directory rules: a relative XDG_DATA_HOME is invalid and ignored, so
// the data folder falls back to ~/.local/share instead of landing under whatever
// folder the game was started from. SDL reads the variable when it names the folder.
void IgnoreRelativeXdgDataHome() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] != '/') unsetenv("XDG_DATA_HOME");
}
} // namespace

int main(int argc, char** argv) {
  IgnoreRelativeXdgDataHome();
  AppOptions options;
  int exitCode = 0;
  if (!ParseCommandLine(argc, argv, options, exitCode)) return exitCode;
  SetLogLevel(options.logLevel);

  if (options.mode == AppOptions::Mode::Sim) return RunSimulator(options, DesktopHeadlessServices);

  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (options.mode == AppOptions::Mode::Screenshot) {
      std::cerr << "catarena: --screenshot needs a display (try xvfb-run)\n";
      return 1;
    }
    std::cout << "catarena: no display found, playing a headless demo match instead\n";
    options.mode = AppOptions::Mode::Sim;
    options.matches = 1;
    return RunSimulator(options, DesktopHeadlessServices);
  }
  return RunWindow(options);
}
