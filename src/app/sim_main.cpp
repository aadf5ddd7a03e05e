// catarena-sim: the headless simulation alone, built on the engine and the game
// without any desktop backend (no SDL, GL or FFmpeg linked): silent audio, a
// recording device, no image or video decoder, navigation meshes built on a thread of
// their own. Same command line as `catarena sim`.
#include "app/AppOptions.h"
#include "app/SimMain.h"
#include "platform/headless/NavBuildThread.h"

int main(int argc, char** argv) {
  return SimMain(argc, argv, [] {
    PlatformServices services;
    services.navBuild = std::make_unique<NavBuildThread>();
    return services;
  });
}
