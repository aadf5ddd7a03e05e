/*
 * Turns the simulator's own arguments into a normal `sim` command line, parses it and runs it.
 */
#include "app/SimMain.h"

#include "app/AppOptions.h"
#include "app/Simulator.h"
#include "platform/log.h"

#include <cstring>
#include <vector>

int SimMain(int argc, char** argv, const HeadlessServices& platform) {
  std::vector<char*> args(argv, argv + argc);
  char sim[] = "sim";
  // With this, `catarena-sim --matches 5` parses as `catarena-sim sim --matches 5`; an explicit
  // `sim` is not doubled.
  if (argc < 2 || std::strcmp(argv[1], "sim") != 0) args.insert(args.begin() + 1, sim);
  AppOptions options;
  int exitCode = 0;
  if (!ParseCommandLine(static_cast<int>(args.size()), args.data(), options, exitCode)) return exitCode;
  SetLogLevel(options.logLevel);
  options.mode = AppOptions::Mode::Sim;
  return RunSimulator(options, platform);
}
