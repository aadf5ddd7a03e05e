#pragma once
// Probe: the headless runner reaching into the desktop front end.
#include "app/desktop/Session.h"
