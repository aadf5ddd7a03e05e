// catarena-sim: the headless simulation alone, built on the engine and the game
// without any desktop backend (no SDL, GL or FFmpeg linked): silent audio, a
// recording device, no image or video decoder. Same command line as `catarena sim`.
#include "app/AppOptions.h"
#include "app/Simulator.h"
#include "platform/log.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/NodeNavBuilder.h"
#endif

#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  // `catarena-sim ARGS` reads as `catarena sim ARGS`.
  std::vector<char*> args(argv, argv + argc);
  char sim[] = "sim";
  if (argc < 2 || std::strcmp(argv[1], "sim") != 0) args.insert(args.begin() + 1, sim);
  AppOptions options;
  int exitCode = 0;
  if (!ParseCommandLine(static_cast<int>(args.size()), args.data(), options, exitCode)) return exitCode;
  SetLogLevel(options.logLevel);
  options.mode = AppOptions::Mode::Sim;
#ifdef __EMSCRIPTEN__
  web::StartNodeNavBuilder(); // without it the meshes are built in place, on this thread
#endif
  return RunSimulator(options);
}
