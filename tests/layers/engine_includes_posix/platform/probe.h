#pragma once
// Probe: the engine starting processes itself.
#include <spawn.h>
