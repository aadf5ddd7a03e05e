#pragma once
// What a platform lends the headless runs (`catarena sim`, the demo match when no window
// opens): the services of one more engine (platform.h), made afresh for each, since
// every match is a fresh launch. The runs put in their own store and device; empty:
// the headless services alone.
#include "platform/platform.h"

#include <functional>

using HeadlessServices = std::function<PlatformServices()>;
