#pragma once
// A hash of the loaded scenes' state: every object's name, activity and pose. Two
// runs with the same seed and frame time give the same hash.
#include <cstdint>

class Engine;

uint64_t HashScenes(Engine& engine);
