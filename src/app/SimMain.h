#pragma once
// The headless simulator's programs (catarena-sim on the desktop, catarena-sim.js in
// node): `catarena-sim ARGS` reads as `catarena sim ARGS`, run on the platform's
// headless services. Returns the exit code.
#include "app/HeadlessServices.h"

int SimMain(int argc, char** argv, const HeadlessServices& platform);
