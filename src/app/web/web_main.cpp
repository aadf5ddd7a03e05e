// The browser page's entry: the command line comes from Module.arguments (index.html),
// then the game runs from the page's animation frames (WebRunner.cpp).
#include "app/AppOptions.h"
#include "app/web/WebRunner.h"
#include "platform/log.h"

#include <emscripten.h>

int main(int argc, char** argv) {
  WebPageOptions page;
  argc = TakeWebPageFlags(argc, argv, page);
  AppOptions options;
  int exitCode = 0;
  if (!ParseCommandLine(argc, argv, options, exitCode)) {
    // The reason went to the console; the page says so instead of loading for ever.
    EM_ASM({
      if (Module.onBadArguments) Module.onBadArguments();
    });
    return exitCode;
  }
  SetLogLevel(options.logLevel);
  return RunWebPage(options, page);
}
