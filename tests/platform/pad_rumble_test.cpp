// A hit rumbles a plugged-in gamepad: the desktop device finds the controller the
// window's gamepad support opened and asks it to rumble (here SDL's virtual one,
// which reports the request), briefly for a bump and long for the loss.
#include "platform/desktop/DesktopDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Rumbles {
  std::vector<Uint16> low;
};

int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  (void)high;
  static_cast<Rumbles*>(userdata)->low.push_back(low);
  return 0;
}

// Milliseconds until SDL stops the rumble by itself (it sends a zero rumble when the
// asked length has passed); -1 when it is still on after `limitMs`.
int MsUntilTheRumbleStops(const Rumbles& rumbles, Uint32 startedAt, Uint32 limitMs) {
  while (SDL_GetTicks() - startedAt < limitMs) {
    SDL_JoystickUpdate();
    if (!rumbles.low.empty() && rumbles.low.back() == 0) return static_cast<int>(SDL_GetTicks() - startedAt);
    SDL_Delay(5);
  }
  return -1;
}

TEST(PadRumble, AHitRumblesAControllerPluggedInWhileTheGameRunsBrieflyAndTheLossLong) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  Rumbles rumbles;
  {
    DesktopDevice::Options o;
    o.offline = true;
    DesktopDevice device(o);
    device.Vibrate(Device::kHitVibrationMs); // nothing plugged in: nothing to rumble, nothing breaks
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.userdata = &rumbles;
    desc.Rumble = RecordRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_PumpEvents();

    // The lengths are lower bounds only: a busy machine may stop a rumble late, never early.
    Uint32 start = SDL_GetTicks();
    device.Vibrate(Device::kHitVibrationMs);
    ASSERT_FALSE(rumbles.low.empty()) << "the hit did not reach the controller";
    EXPECT_GT(rumbles.low.back(), 0);
    const int hitMs = MsUntilTheRumbleStops(rumbles, start, 5000);
    EXPECT_GE(hitMs, Device::kHitVibrationMs - 1) << "the bump's rumble never stopped (-1) or stopped early";

    start = SDL_GetTicks();
    device.Vibrate(Device::kLossVibrationMs);
    EXPECT_GT(rumbles.low.back(), 0);
    const int lossMs = MsUntilTheRumbleStops(rumbles, start, 5000);
    EXPECT_GE(lossMs, Device::kLossVibrationMs - 1)
        << "the loss's rumble never stopped (-1) or stopped early";

    // Unplugged: the device lets go of it and carries on.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    SDL_PumpEvents();
    const size_t before = rumbles.low.size();
    device.Vibrate(Device::kHitVibrationMs);
    EXPECT_EQ(rumbles.low.size(), before);
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
