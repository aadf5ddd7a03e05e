// Steering as the player sees it: a mouse drag in window pixels goes in through the
// window's event path, and the cat's run is read back through the game camera's
// projection, the way the picture and the name labels place it.
#include "MatchFixture.h"

#include "combatants/PlayerMovement.h"
#include "platform/gl/UiLayout.h"
#include "platform/render.h"
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <cmath>
#include <string>

namespace {

class SteeringOnScreen : public MatchFixture {
protected:
  void SetUp() override {
    MatchFixture::SetUp();
    StartMatch();
    camera_ = controller()->cameraObj->GetComponent<Camera>();
    ASSERT_NE(camera_, nullptr);
    input_ = std::make_unique<sdl::SdlInput>(*engine);
    layout_.Build(*engine, engine->screenSize());
  }

  // Window pixels: origin top left, y down, as SDL reports the mouse.
  void Mouse(Uint32 type, Vec2 window) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(window.x);
      e.motion.y = static_cast<int>(window.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(window.x);
      e.button.y = static_cast<int>(window.y);
    }
    input_->OnEvent(e, layout_, engine->screenSize(), engine->screenSize());
  }

  GameObject& player() const { return *controller()->Player; }
  PlayerMovement& movement() const { return *player().GetComponent<PlayerMovement>(); }
  Vec2 OnScreen(const Vec3& world) const {
    const Vec3 p = camera_->WorldToScreenPoint(world, engine->screenSize());
    return {p.x, p.y};
  }

  Camera* camera_ = nullptr;
  std::unique_ptr<sdl::SdlInput> input_;
  gl::UiLayout layout_;
};

struct DragCase {
  std::string name;
  Vec2 drag;     // window pixels, y down
  Vec2 expected; // direction on screen, y up
};

TEST_F(SteeringOnScreen, TheCatRunsTheWayTheFingerDrags) {
  // A press in an empty part of the picture (below the player, clear of the HUD).
  const Vec2 press = engine->screenSize() * Vec2(0.35f, 0.75f);
  const DragCase cases[] = {
      {"right", {200, 0}, {1, 0}},
      {"left", {-200, 0}, {-1, 0}},
      {"up", {0, -200}, {0, 1}},
      {"down", {0, 200}, {0, -1}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mouse(SDL_MOUSEBUTTONDOWN, press);
    Mouse(SDL_MOUSEMOTION, press + c.drag);
    Step(); // the heading turns at once
    // A bump from a bot sends the cat reeling off its heading: only the frames it
    // runs on its own count.
    Vec2 run{0, 0};
    int runFrames = 0;
    for (int frame = 0; frame < 120 && runFrames < 20; ++frame) {
      const Vec3 from = player().position();
      const bool wasFree = movement().playerState == PlayerState::NORMAL;
      Step();
      if (!wasFree || movement().playerState != PlayerState::NORMAL) continue;
      // Both ends through the same camera: the run's direction in the picture.
      run += OnScreen(player().position()) - OnScreen(from);
      ++runFrames;
    }
    Mouse(SDL_MOUSEBUTTONUP, press + c.drag);
    ASSERT_EQ(runFrames, 20) << "the cat was bumped all along";
    const float along = glm::dot(run, c.expected);
    const float across = std::abs(glm::dot(run, Vec2(-c.expected.y, c.expected.x)));
    EXPECT_GT(along, 10.0f) << "screen run (" << run.x << ", " << run.y << ")";
    EXPECT_LT(across, along * 0.5f) << "screen run (" << run.x << ", " << run.y << ")";
  }
}

} // namespace
