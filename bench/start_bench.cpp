// A start of the game in a window as a player meets it, one start per process (a
// process that has started once is no longer cold): the window opens, the shared art
// goes to the GPU, the game boots into the lobby, then the autopilot plays three
// matches (their first seconds drawn, the replay button between them). Needs a
// display: run under
//   xvfb-run -a -s "-screen 0 1280x720x24" start_bench [--data-dir=DIR] [--lobby-only]
// Prints "key value" lines:
//   start_ms             main() to the first lobby frame on screen
//   exec_ms              the kernel's start of the process to that frame (10 ms grain)
//   window_ms            of it, main() to an open window
//   preload_ms           sending the shared art at start
//   art_ms               of it, making the shared art (painting, or reading it back)
//   warm_ms              the renderers' frame drawn out of sight before the first frame
//   first_load_worst_ms  the worst frame from the first one to 2 s after the first lobby frame
//   first_lobby_frame_ms of them, the first lobby frame itself
//   first_load_median_ms and their median (what a frame costs on the machine as it is now)
//   peak_rss_lobby_mib   peak resident memory at the first lobby frame
//   peak_rss_3_matches_mib  peak resident memory after the three matches
//   rss_files_mib / rss_anon_mib  of what is resident then: mapped files (the
//                        libraries; under llvmpipe libLLVM alone is ~55 MiB) and
//                        anonymous memory (heap, the driver's textures and shaders)
// The generated art's cache is the window's (XDG_CACHE_HOME); a fresh one is the first
// start after an install.
#include "app/Autopilot.h"
#include "app/desktop/Session.h"
#include "content/Scenes.h"
#include "content/Synth.h"
#include "content/art/ArtCache.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"

#include <epoxy/gl.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kMatches = 3;
constexpr int kFramesPerMatch = 240; // drawn of each match
constexpr int kFirstLoadFrames = 120;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double PeakRssMib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Resident mapped files and anonymous memory now, in MiB.
std::pair<double, double> ResidentSplitMib() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string key;
  double rss = 0, anon = 0, value = 0;
  while (rollup >> key) {
    if (key == "Rss:" && rollup >> value) rss = value / 1024.0;
    if (key == "Anonymous:" && rollup >> value) anon = value / 1024.0;
  }
  return {rss - anon, anon};
}

// Milliseconds since the kernel started this process (its start time has a 10 ms grain).
double MsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  unsigned long long start = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) start = std::stoull(field);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
          static_cast<double>(start) / ticks) *
         1000.0;
}

SceneController* Controller(Engine& engine) {
  GameObject* o = engine.scenes().FindObject("SceneController");
  return o ? o->GetComponent<SceneController>() : nullptr;
}

double Frame(Engine& engine, sdl::GameWindow& window) {
  const auto t0 = Clock::now();
  engine.Frame(kDt);
  glFinish();
  window.Present();
  return Ms(t0, Clock::now());
}

} // namespace

int main(int argc, char** argv) {
  const auto entered = Clock::now();
  std::string dataDir;
  bool lobbyOnly = false; // stop at the first lobby frame (for a profile of the start)
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--data-dir=", 11) == 0) dataDir = argv[i] + 11;
    if (std::strcmp(argv[i], "--lobby-only") == 0) lobbyOnly = true;
  }
  if (dataDir.empty())
    dataDir =
        (std::filesystem::temp_directory_path() / ("catarena-start-bench-" + std::to_string(::getpid())))
            .string();
  spdlog::set_level(spdlog::level::warn);

  sdl::GameWindow window;
  std::string why;
  sdl::WindowConfig config;
  config.vsync = false;
  if (!window.Open(config, &why)) {
    std::fprintf(stderr, "start_bench: %s\n", why.c_str());
    return 1;
  }
  // As the window build starts: flags through the image decoder, the sprites, the art.
  art::SetArtCacheFolder(art::DesktopArtCacheFolder());
  window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name, DecodeImageFile); });
  const double windowMs = Ms(entered, Clock::now());
  const auto preloadStart = Clock::now();
  auto music = std::async(std::launch::async, [] { Synth::Music()->pcm(); }); // as the window does
  double artMs = 0;
  {
    const art::ArtCatalog art = art::SharedArt();
    artMs = Ms(preloadStart, Clock::now());
    window.Preload(art.materials, art.meshes);
  }
  glFinish();
  const double preloadMs = Ms(preloadStart, Clock::now());

  AppOptions options;
  options.fixedDt = kDt;
  options.dataDir = dataDir;
  SessionSetup session = MakeSession(options, 1, &window.toasts());
  if (!session.engine) {
    std::fprintf(stderr, "start_bench: %s\n", session.error.c_str());
    return 1;
  }
  Engine& engine = *session.engine;
  const double sessionMs = Ms(preloadStart, Clock::now()) - preloadMs;
  // As the start's steps do after the art: the renderers' first draws, out of sight.
  const auto warmStart = Clock::now();
  while (window.WarmNext()) {}
  glFinish();
  const double warmMs = Ms(warmStart, Clock::now());
  window.Attach(engine);
  engine.scenes().LoadSceneNow(kBootstrapScene);
  // The first frame that draws the lobby: the game scene is loaded and shown.
  // The worst frame of the first load counts the loading frames too.
  double worst = 0;
  int frames = 0;
  std::vector<double> firstLoad;
  do {
    firstLoad.push_back(Frame(engine, window));
  } while (!Controller(engine) && ++frames < 600);
  firstLoad.push_back(Frame(engine, window));
  const double firstLobbyMs = firstLoad.back();
  const double startMs = Ms(entered, Clock::now());
  const double execMs = MsSinceExec();
  const double rssLobby = PeakRssMib();
  if (lobbyOnly) {
    std::printf("start_ms %.1f\nwindow_ms %.1f\npreload_ms %.1f\nart_ms %.1f\nsession_ms %.1f\nwarm_ms %.1f\n"
                "loading_frames %d\n",
                startMs, windowMs, preloadMs, artMs, sessionMs, warmMs, frames + 1);
    window.Detach();
    return 0;
  }
  for (int i = 0; i < kFirstLoadFrames; ++i) firstLoad.push_back(Frame(engine, window));
  worst = *std::max_element(firstLoad.begin(), firstLoad.end());
  std::vector<double> sorted = firstLoad;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double medianMs = sorted[sorted.size() / 2];

  Autopilot pilot(1);
  int started = 0;
  bool wasPlaying = false;
  for (int frame = 0; started < kMatches && frame < 20000; ++frame) {
    SceneController* sc = Controller(engine);
    const bool playing = sc && sc->isPLay && !sc->isGameOver;
    if (playing && !wasPlaying) ++started;
    wasPlaying = playing;
    pilot.Tick(engine);
    Frame(engine, window);
    // The first seconds of each match are drawn; then the replay button.
    static int inMatch = 0;
    inMatch = playing ? inMatch + 1 : 0;
    if (inMatch >= kFramesPerMatch && started < kMatches) {
      sc->PlayAgain();
      inMatch = 0;
      wasPlaying = false;
    }
  }
  for (int i = 0; i < kFramesPerMatch; ++i) {
    pilot.Tick(engine);
    Frame(engine, window);
  }
  const double rss3 = PeakRssMib();
  const auto [files, anon] = ResidentSplitMib();
  window.Detach();
  std::printf(
      "start_ms %.1f\nexec_ms %.1f\npreload_ms %.1f\nart_ms %.1f\nwarm_ms %.1f\nfirst_load_worst_ms %.1f\n",
      startMs, execMs, preloadMs, artMs, warmMs, worst);
  std::printf("first_lobby_frame_ms %.1f\nfirst_load_median_ms %.1f\n", firstLobbyMs, medianMs);
  std::printf("peak_rss_lobby_mib %.1f\npeak_rss_3_matches_mib %.1f\nmatches_started %d\n", rssLobby, rss3,
              started);
  std::printf("rss_files_mib %.1f\nrss_anon_mib %.1f\n", files, anon);
  std::error_code ec;
  if (dataDir.find("catarena-start-bench-") != std::string::npos) std::filesystem::remove_all(dataDir, ec);
  return started == kMatches ? 0 : 1;
}
