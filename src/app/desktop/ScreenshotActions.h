#pragma once
// The screenshot run's scripted input, from CATARENA_SCREENSHOT_ACTIONS: actions
// separated by ';', each "<verb>[:<argument>]@<frame>":
//   toast:<text>     show a toast
//   back             press the back key
//   click:<name>     click the active button on the object named <name>
//   drag:<x>,<y>     press the mouse at the screen centre and move it by (x, y)
//                    pixels, y up (held until "release"); goes in as window events
//   release          let go of the mouse
//   tap:<x>,<y>      press and release the mouse at that pixel (y up from the bottom)
//   resize:<w>,<h>   resize the window to w x h screen units
//   key:<name>       tap a key by its SDL name ("Return", "Space", "Right")
//   hold:<name>      press a key and keep it down
//   pad:<name>       press and release a gamepad button by its SDL name ("a", "start")
//   marker:<x>,<y>,<z>  hang an unlit cube at that point in the camera's frame:
//                    magenta where it faces the camera, green where it turns away
//   landmark         leave a small unlit cube in the world where the player is,
//                    magenta but for a green underside
//   win              every bot back to the pool: the game's own win test ends the match
//   lose             the player off the platform: the game's own fall test ends the match
//   hide:<name>      take the object named <name> out of the picture
//   shot:<name>      another picture of this frame, <name>.png beside the screenshot
//                    (letters, digits, '_' and '-')
//   bump:<who>       stage a bump for the contact rules: player, bots or edge
// An action that cannot be read is left out with a warning naming it.
#include "platform/maths.h"

#include <string>
#include <vector>

struct ScreenshotAction {
  enum class Kind {
    Toast,
    Back,
    Click,
    Drag,
    Release,
    Marker,
    Landmark,
    Key,
    Hold,
    Pad,
    Tap,
    Resize,
    Win,
    Lose,
    Hide,
    Shot,
    Bump
  } kind;
  int frame = 0;
  std::string text;    // the argument as written
  Vec2 offset{0, 0};   // drag, tap, resize
  Vec3 point{0, 0, 0}; // marker
};

std::vector<ScreenshotAction> ParseScreenshotActions(const char* script);
