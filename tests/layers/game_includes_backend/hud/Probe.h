#pragma once
// Probe: a HUD class reaching into the GL backend.
#include "platform/gl/UiRenderer.h"
