// catarena-sim.js: the headless simulation in node, on the engine and the game alone,
// as catarena-sim is on the desktop. Node's wasm has no threads of its own: navigation
// meshes build in a second instance of this program on one of node's worker threads
// (platform/web/NodeNavBuilder.h), or in place when none can start.
#include "app/SimMain.h"
#include "platform/web/NodeNavBuilder.h"

int main(int argc, char** argv) {
  bool builder = false;
  bool asked = false;
  return SimMain(argc, argv, [&] {
    // Started with the first engine, after the command line was read (its log level).
    if (!asked) builder = web::StartNodeNavBuilder();
    asked = true;
    PlatformServices services;
    if (builder) services.navBuild = web::NodeNavBuilderService();
    return services;
  });
}
