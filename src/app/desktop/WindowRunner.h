#pragma once
// The game in a window, and the screenshot mode: opens the window, runs the same
// Engine::Frame loop as headless runs (events through the poll hook, drawing
// through the render hook), and falls back to a headless demo match when no
// window can be opened.
//
// Screenshot mode renders --frames frames at a fixed 1/60 s (or --fixed-dt), drives
// the game to the asked scene through its own buttons, and writes the last frame
// as PNG. For tests, CATARENA_SCREENSHOT_ACTIONS adds scripted input, actions
// separated by ';', each "<action>@<frame>":
//   toast:<text>     show a toast
//   back             press the back key
//   click:<name>     click the active button on the object named <name>
//   drag:<x>,<y>     press the mouse at the screen centre and move it by (x, y)
//                    pixels, y up (held until "release"); goes in as window events
//   release          let go of the mouse
//   tap:<x>,<y>      press and release the mouse at that pixel (y up from the bottom)
//   resize:<w>,<h>   resize the window to w x h screen units
//   marker:<x>,<y>,<z>  hang an unlit cube at that point in the camera's frame:
//                    magenta where it faces the camera, green where it turns away
//   landmark         leave a small unlit cube in the world where the player is,
//                    magenta but for a green underside
//   skin:<n>         press the lobby's next-skin button n times
#include "app/AppOptions.h"

int RunWindow(const AppOptions& options);
