#include "platform/desktop/DesktopDevice.h"
#include "platform/engine.h"
#include "platform/sdl/ToastOverlay.h"
#include "promo/RateMeNow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

TEST(DesktopDeviceTest, DefaultRouteFromTheRouteTable) {
  const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
  // The first and third rows differ only in Flags, 0003 against 0002: the lowest bit marks a route
  // as up. The loopback row is up with destination and mask zero, yet must not count as a network.
  const struct {
    const char* rows;
    bool reachable;
  } cases[] = {
      {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\n", true},
      {"eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\n", false}, // a subnet only
      {"eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\n", false}, // default route not up
      {"lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopDevice::RouteTableHasDefault(header + c.rows), c.reachable) << c.rows;
  EXPECT_FALSE(DesktopDevice::RouteTableHasDefault("garbage"));
}

TEST(DesktopDeviceTest, SettingsOfTheBuildAndTheCommandLine) {
  DesktopDevice::Options o;
  o.offline = true;
  o.language = "Vietnamese";
  // Declared before the device, which is given a raw pointer to it, so it is destroyed after the
  // device.
  sdl::ToastOverlay overlay;
  o.toasts = &overlay;
  DesktopDevice device(o);
  EXPECT_FALSE(device.IsNetworkReachable());
  EXPECT_EQ(device.Language(), "Vietnamese");
  EXPECT_EQ(device.PackageId(), CATARENA_PACKAGE_ID);
  EXPECT_TRUE(device.HasLaunchIntentForPackage(CATARENA_PACKAGE_ID));
  EXPECT_FALSE(device.HasLaunchIntentForPackage("com.other.app"));
  device.ShowToast("Please Check your internet connection");
  overlay.Update(0.0);
  ASSERT_EQ(overlay.toasts().size(), 1u);
  EXPECT_EQ(overlay.toasts()[0].text, "Please Check your internet connection");
  device.Vibrate(Device::kHitVibrationMs); // no controller subsystem: only a debug line
}

TEST(DesktopDeviceTest, RateButtonPassesTheExactStoreLinkToXdgOpen) {
  const fs::path dir = fs::temp_directory_path() / ("catarena-xdg-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "args";
  // Writes one argument per line to a temporary name and then renames it, so a reader that sees
  // the file finds it complete.
  std::ofstream(dir / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                  << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
                                  << out.string() << "'\n";
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH");
  // The folder goes in front of the old PATH: the script is found first, while its own mv still
  // resolves.
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  // The script runs as another process, so this polls up to 100 times 50 ms, about 5 s. On a
  // timeout the result is empty and the comparison fails.
  auto read = [&] {
    for (int i = 0; i < 100 && !fs::exists(out); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  {
    DesktopDevice::Options o;
    o.offline = true; // the store page opens whatever the network
    Engine engine({}, {.device = std::make_unique<DesktopDevice>(o)});
    RateMeNow* rate = nullptr;
    engine.scenes().Register(0, "r",
                             [&](Scene& s) { rate = s.CreateRoot("RateMeNow")->AddComponent<RateMeNow>(); });
    engine.scenes().LoadSceneNow(0);
    engine.Frame(1 / 60.f);
    rate->RateUs();
    EXPECT_EQ(read(),
              std::string("https://play.google.com/store/apps/details?id=") + CATARENA_PACKAGE_ID + "\n");

    // Only web links get through.
    fs::remove(out);
    engine.device().OpenURL("file:///etc/passwd");
    engine.device().OpenURL("--help");
    // A launch that should not happen can only be ruled out by giving it time to write the file
    // removed above.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(out));
  }
  setenv("PATH", oldPath.c_str(), 1);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(DesktopDeviceTest, OpenUrlReportsWhetherTheLinkCouldBeHandedOn) {
  const fs::path dir = fs::temp_directory_path() / ("catarena-nobrowser-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string oldPath = std::getenv("PATH");
  DesktopDevice device(DesktopDevice::Options{});
  const std::string url = "https://play.google.com/store/apps/details?id=com.example.cats";

  // PATH is replaced here, not extended, so an installed xdg-open cannot be found either.
  setenv("PATH", dir.string().c_str(), 1); // no xdg-open anywhere
  EXPECT_FALSE(device.OpenURL(url));

  std::ofstream(dir / "xdg-open") << "#!/bin/sh\nexit 0\n";
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  EXPECT_TRUE(device.OpenURL(url));
  // The working script is still on PATH, so false here comes from the refusal and not from a
  // failed launch.
  EXPECT_FALSE(device.OpenURL("file:///etc/passwd")) << "refused links are failures too";

  setenv("PATH", oldPath.c_str(), 1);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
