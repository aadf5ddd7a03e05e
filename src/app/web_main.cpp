// The browser page's entry: the command line comes from Module.arguments (index.html),
// then the game runs from the page's animation frames (WebRunner.cpp).
#include "app/AppOptions.h"
#include "app/WindowRunner.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  AppOptions options;
  int exitCode = 0;
  if (!ParseCommandLine(argc, argv, options, exitCode)) return exitCode;
  SetLogLevel(options.logLevel);
  return RunWindow(options);
}
