// Finds a match the autopilot wins and prints it as screenshot actions, so a window
// (`catarena --screenshot --scene lobby`, the actions in CATARENA_SCREENSHOT_ACTIONS)
// plays the same match to its win screen. The autopilot plays from the lobby as a mouse
// does in the window (Autopilot::RecordScreenshotActions) at 1/60 s a frame; the seeds
// from SEED on are tried in turn, and the first won match is printed as lines:
//   seed <S>
//   play <frame the match's play began at>
//   hit <frame of the first bump that knocked the player back>
//   skill <frame the player's skill first ran at>
//   win <frame the win came at>
//   actions <action>@<frame>;...
// Usage: catarena-winning-match [SEED] [TRIES]   (defaults 7 and 20); exits 1 with no win.
#include "app/Autopilot.h"
#include "combatants/PlayerMovement.h"
#include "content/Scenes.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kMostFrames = 60 * 60 * 5; // a match is over well before five minutes

// When things first happened in a match (frames; -1: not yet).
struct Moments {
  int play = -1, hit = -1, skill = -1, win = -1;
};

void Note(int& moment, bool now, int frame) {
  if (moment < 0 && now) moment = frame;
}

// What a match with `seed` came to; its win is -1 when it was lost (or ran out).
Moments PlayMatch(uint64_t seed, std::string& actions) {
  Moments m;
  Engine engine(EngineConfig{.seed = seed});
  engine.SetScreenSize({1280, 720}); // the screenshot's window
  RegisterScenes(engine.scenes());
  engine.scenes().LoadSceneNow(kBootstrapScene);
  Autopilot pilot(seed);
  pilot.RecordScreenshotActions(&actions);
  for (int frame = 0; frame < kMostFrames; ++frame) {
    pilot.Tick(engine);
    engine.Frame(kDt);
    GameObject* root = engine.scenes().FindObject("SceneController");
    const auto* controller = root ? root->GetComponent<SceneController>() : nullptr;
    if (!controller) continue;
    Note(m.play, controller->isPLay, frame);
    const auto* player = controller->Player ? controller->Player->GetComponent<PlayerMovement>() : nullptr;
    Note(m.hit, controller->isPLay && player && player->playerState == PlayerState::HITTED, frame);
    Note(m.skill, controller->playerInfor && controller->playerInfor->activeSkill, frame);
    if (controller->isWin) {
      m.win = frame;
      return m;
    }
    if (controller->isGameOver) return m;
  }
  return m;
}

} // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::err);
  const uint64_t first = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 7;
  const int tries = argc > 2 ? std::atoi(argv[2]) : 20;
  for (int i = 0; i < tries; ++i) {
    const uint64_t seed = first + static_cast<uint64_t>(i);
    std::string actions;
    const Moments m = PlayMatch(seed, actions);
    SceneController::ResetProcessFlagsForTests(); // the next match starts from the lobby again
    if (m.win < 0 || m.hit < 0 || m.skill < 0) continue;
    std::printf("seed %llu\nplay %d\nhit %d\nskill %d\nwin %d\nactions %s\n",
                static_cast<unsigned long long>(seed), m.play, m.hit, m.skill, m.win, actions.c_str());
    return 0;
  }
  std::fprintf(stderr, "catarena-winning-match: no win in %d seeds from %llu\n", tries,
               static_cast<unsigned long long>(first));
  return 1;
}
