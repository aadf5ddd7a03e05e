#pragma once
// Whole headless matches: the real game scenes, physics and navigation, the player
// driven by the autopilot, a fixed frame time. Matches get seeds of their own drawn
// from the run's seed, so a match's line does not depend on how many run at once.
#include "app/AppOptions.h"
#include "app/HeadlessServices.h"

#include <cstdint>
#include <string>

struct MatchResult {
  int index = 0;
  uint64_t seed = 0;
  std::string result; // "win", "loss", "timeout" or "quit" (the back key, twice)
  int rank = 0;
  int kills = 0;   // as the end screen showed them when the match ended
  int coins = 0;   // what the match paid: the end screen's payout (0 without an end)
  int balance = 0; // the stored coin total when the match's run stopped
  double gameSeconds = 0;
  int64_t frames = 0;
  uint64_t hash = 0;
};

struct MatchSettings {
  float dt = 1.0f / 60.0f;
  double maxGameSeconds = 300.0; // a match still running then is a timeout
  bool monkey = false;           // random input and frame times instead of the autopilot and dt
  // Not empty: the match plays on this data folder and its settings store (the next
  // match sees what this one saved) instead of a fresh in-memory install.
  std::string dataDir;
  std::string promoConfig;
  std::string ackFile;       // not empty: store writes are acknowledged there (AcknowledgedStore.h)
  HeadlessServices platform; // each match's services but store and device; unset: the headless ones
};

uint64_t MatchSeed(uint64_t runSeed, int index);
MatchResult PlayMatch(int index, uint64_t seed, const MatchSettings& settings);
std::string FormatMatch(const MatchResult& r, bool json);

// `catarena sim --matches N`: plays them (in --jobs worker processes), prints one line
// per match in match order and a summary. Returns the exit code.
int RunMatches(const AppOptions& options, const HeadlessServices& platform = {});
