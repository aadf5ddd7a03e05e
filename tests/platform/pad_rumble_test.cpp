// A hit rumbles a plugged-in gamepad: the desktop device finds the controller the
// window's gamepad support opened and asks it to rumble (here SDL's virtual one,
// which reports the request).
#include "platform/sdl/DesktopDevice.h"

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

TEST(PadRumble, VibrateRumblesAControllerPluggedInWhileTheGameRuns) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  Rumbles rumbles;
  {
    DesktopDevice::Options o;
    o.offline = true;
    DesktopDevice device(o);
    device.Vibrate(); // nothing plugged in: nothing to rumble, nothing breaks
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
    device.Vibrate();
    ASSERT_FALSE(rumbles.low.empty()) << "the hit did not reach the controller";
    EXPECT_GT(rumbles.low.back(), 0);
    // Unplugged: the device lets go of it and carries on.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    SDL_PumpEvents();
    const size_t before = rumbles.low.size();
    device.Vibrate();
    EXPECT_EQ(rumbles.low.size(), before);
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
