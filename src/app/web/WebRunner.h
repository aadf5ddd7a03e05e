#pragma once
// The game in a browser page (WebRunner.cpp), with what only the page asks for.
#include "app/AppOptions.h"

struct WebPageOptions {
  bool autopilot = false; // play matches by itself, one after another
  bool testHook = false;  // expose window.catarenaTest
};

// Takes the page's own flags (--autopilot, --test-hook) out of argv, leaving the
// common command line in place; returns the new argc.
int TakeWebPageFlags(int argc, char** argv, WebPageOptions& page);

int RunWebPage(const AppOptions& options, const WebPageOptions& page);
