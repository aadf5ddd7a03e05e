// The promo configuration: any promo.json in the data folder is read by the real
// promo panel, which picks an app, looks for its video and cleans up old ones.
// Nothing may crash, and nothing outside the video folder may be touched.
#include "FuzzSupport.h"
#include "platform/desktop/desktop_video.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "promo/StreamVideo.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
const char* const kVideos[] = {"com.promo.app0_v1.mp4", "com.promo.app0_v0.mp4", "com.promo.app1_v1.mp4",
                               "clip.mp4"};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path root = fuzzing::FreshFolder("promo");
  fuzzing::WriteFile(root / "promo.json", data, size);
  fs::create_directories(root / "Video");
  // Not videos: a chosen one fails to prepare, which is a path of its own.
  for (const char* name : kVideos) std::ofstream(root / "Video" / name) << "x";
  std::ofstream(root / "settings.keep") << "keep";
  fs::create_directories(root / "Video" / "sub");
  std::ofstream(root / "Video" / "sub" / "com.promo.app0_v0.mp4") << "keep";

  {
    EngineConfig config;
    config.dataDir = root;
    Engine engine(config, {.videoOpener = OpenDesktopVideo});
    StreamVideo* stream = nullptr;
    engine.scenes().Register(0, "promo", [&stream](Scene& s) {
      GameObject* panel = s.CreateRoot("StreamPrefab");
      panel->AddComponent<UiPanel>();
      panel->AddComponent<VideoPlayer>();
      stream = panel->AddComponent<StreamVideo>();
      for (int i = 0; i < 6; ++i) {
        GameObject* child = panel->CreateChild("child" + std::to_string(i));
        if (i == 0) stream->image = child->AddComponent<RawImage>();
        if (i >= 4) child->AddComponent<Text>();
      }
    });
    engine.scenes().LoadSceneNow(0);
    engine.Frame(1 / 60.f);
    // The match flow: hidden at a start, maybe shown at the end, rotated at the next.
    for (int round = 0; round < 3 && stream; ++round) {
      stream->StopVideo();
      engine.Frame(1 / 60.f);
      stream->PlayVideoOnReady();
      engine.Frame(1 / 60.f);
    }
  }
  if (!fs::exists(root / "settings.keep") || !fs::exists(root / "promo.json") ||
      !fs::exists(root / "Video" / "sub" / "com.promo.app0_v0.mp4"))
    fuzzing::Fail("a file outside the video folder's own files was deleted");
  return 0;
}
