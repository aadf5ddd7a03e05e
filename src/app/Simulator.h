#pragma once
#include "app/AppOptions.h"

// `catarena sim`: headless runs with a fixed frame time. Returns the exit code.
int RunSimulator(const AppOptions& options);
