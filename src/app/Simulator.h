#pragma once
#include "app/AppOptions.h"
#include "app/HeadlessServices.h"

// `catarena sim`: headless runs with a fixed frame time. Returns the exit code.
// `platform` lends each engine of the run its services (none: the headless ones, so
// promo videos never prepare and meshes build in place).
int RunSimulator(const AppOptions& options, const HeadlessServices& platform = {});
