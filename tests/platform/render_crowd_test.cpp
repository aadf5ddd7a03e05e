// A crowded match in a real window (Xvfb + Mesa), the game itself with a fixed seed and
// frame time: the name plates of a crowd overlap far less than where their cats put
// them, without stepping more than a few pixels between frames; bots' plates piled on
// the player's leave its name as it was; the player's ring shows over a bot standing
// in front of it.
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/ui.h"
#include "support/GameInWindow.h"
#include "support/XvfbRerun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct PlateShot {
  gl::UiRect box;   // what the plate draws, screen pixels (y up)
  Vec2 point{0, 0}; // the point its cat puts it at
};
using Plates = std::map<const GameObject*, PlateShot>;

struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  const uint8_t* at(int x, int yUp) const {
    return &rgba[(static_cast<size_t>(height - 1 - yUp) * width + static_cast<size_t>(x)) * 4];
  }
};

double Overlap(const gl::UiRect& a, const gl::UiRect& b) {
  const Vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
  return hi.x > lo.x && hi.y > lo.y ? static_cast<double>((hi.x - lo.x) * (hi.y - lo.y)) : 0.0;
}

double TotalOverlap(const Plates& plates) {
  double total = 0;
  for (auto a = plates.begin(); a != plates.end(); ++a)
    for (auto b = std::next(a); b != plates.end(); ++b) total += Overlap(a->second.box, b->second.box);
  return total;
}

// How far the plates drawn in both frames moved beside their points between them (a
// plate whose box changed size, e.g. a name hidden when its cat fell, did not move).
float LargestStep(const Plates& was, const Plates& now) {
  float largest = 0;
  for (const auto& [plate, shot] : now) {
    auto before = was.find(plate);
    if (before == was.end() || glm::length(shot.box.size() - before->second.box.size()) > 0.5f) continue;
    const Vec2 step = (shot.box.center() - shot.point) - (before->second.box.center() - before->second.point);
    largest = std::max(largest, glm::length(step));
  }
  return largest;
}

// The player's name is drawn in a warm yellow: bright red and green, little blue.
bool NameYellow(const uint8_t* p) { return p[0] >= 235 && p[1] >= 195 && p[1] <= 235 && p[2] <= 120; }

class RenderCrowd : public ::testing::Test {
protected:
  void TearDown() override {
    if (window_) window_->Detach();
    engine_.reset();
    window_.reset();
    SceneController::ResetProcessFlagsForTests();
  }

  // The game in a window, from the lobby through the start button and the guide into a
  // match (its one-second countdown still to run).
  bool StartMatch() {
    SceneController::ResetProcessFlagsForTests();
    if (!window_) {
      window_ = testsupport::OpenTestWindow();
      if (!window_) return false;
      testsupport::SendGameArt(*window_);
    } else {
      window_->Detach();
    }
    PlatformServices services;
    services.imageDecoder = DecodeImageFile; // the flags
    engine_ = std::make_unique<Engine>(EngineConfig{.seed = 7}, std::move(services));
    testsupport::BootInWindow(*window_, *engine_);
    Frames(10);
    if (!Click("BtnStart")) return false;
    Frames(10);
    if (!Click("BtnCloseGuide")) return false;
    Frames(1);
    holder_ = engine_->scenes().FindObject("EnemyNames");
    GameObject* playerLabel = engine_->scenes().FindObject("PlayerName");
    GameObject* root = engine_->scenes().FindObject("SceneController");
    controller_ = root ? root->GetComponent<SceneController>() : nullptr;
    if (!holder_ || !playerLabel || !controller_ || !controller_->Player) {
      ADD_FAILURE() << "the match's labels or player are missing";
      return false;
    }
    playerPlate_ = playerLabel->GetChild(0);
    return true;
  }

  bool Click(const char* name) {
    GameObject* o = engine_->scenes().FindObject(name);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b) {
      ADD_FAILURE() << "no button " << name;
      return false;
    }
    engine_->QueueClick(b);
    return true;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_->Frame(kDt);
      window_->Present();
    }
  }

  // One frame drawn and read back before it is shown.
  Picture Frame() {
    engine_->Frame(kDt);
    Picture p;
    EXPECT_TRUE(window_->ReadPixels(p.rgba, p.width, p.height));
    window_->Present();
    return p;
  }

  // Every plate the last frame drew: a bot's label or the player's name, with its point.
  Plates DrawnPlates() const {
    Plates plates;
    for (const gl::UiNode& n : window_->layout()->nodes()) {
      const GameObject* plate = nullptr;
      for (const GameObject* o = n.object; o && !plate; o = o->parent())
        if (o == playerPlate_ || o->parent() == holder_) plate = o;
      if (!plate || n.alpha <= 0.01f || n.rect.size().x <= 0 || n.rect.size().y <= 0) continue;
      auto [it, added] =
          plates.try_emplace(plate, PlateShot{n.rect, plate->GetComponent<UiElement>()->screenPoint});
      if (!added) {
        it->second.box.min = glm::min(it->second.box.min, n.rect.min);
        it->second.box.max = glm::max(it->second.box.max, n.rect.max);
      }
    }
    return plates;
  }

  std::vector<FloatingLabel*> AllPlates() const {
    std::vector<FloatingLabel*> all{playerPlate_->GetComponent<FloatingLabel>()};
    for (int i = 0; i < holder_->childCount(); ++i)
      all.push_back(holder_->GetChild(i)->GetComponent<FloatingLabel>());
    return all;
  }

  // The countdown and the first second of play, the densest crowd of the match: the
  // plates drawn in each frame.
  std::vector<Plates> RecordCrowd() {
    std::vector<Plates> frames;
    for (int f = 0; f < 110; ++f) {
      Frames(1);
      frames.push_back(DrawnPlates());
    }
    return frames;
  }

  std::unique_ptr<sdl::GameWindow> window_;
  std::unique_ptr<Engine> engine_;
  SceneController* controller_ = nullptr;
  GameObject* holder_ = nullptr;
  GameObject* playerPlate_ = nullptr;
};

TEST_F(RenderCrowd, PlatesPartSmoothlyAndThePlayersNameAndRingStayOnTop) {
  if (testsupport::RanUnderXvfb()) return;

  // The same seeded match twice: first with the plates left where their cats put them.
  ASSERT_TRUE(StartMatch());
  for (FloatingLabel* plate : AllPlates()) plate->SetEnabled(false);
  const std::vector<Plates> piled = RecordCrowd();
  ASSERT_TRUE(StartMatch());
  const std::vector<Plates> placed = RecordCrowd();
  ASSERT_EQ(piled.size(), placed.size());

  double piledOverlap = 0, placedOverlap = 0;
  float largestStep = 0;
  for (size_t f = 0; f < placed.size(); ++f) {
    piledOverlap += TotalOverlap(piled[f]);
    placedOverlap += TotalOverlap(placed[f]);
    if (f > 0) largestStep = std::max(largestStep, LargestStep(placed[f - 1], placed[f]));
  }
  ASSERT_GT(piledOverlap, 0.0) << "no crowd to part";
  EXPECT_LT(placedOverlap, piledOverlap * 0.35) << "placed " << placedOverlap << ", piled " << piledOverlap;
  EXPECT_LE(largestStep, 5.0f) << "a plate jumped";

  // Held still from here (no game time passes), the plates go on settling.
  engine_->time().SetTimeScale(0.0f);
  Frames(20);
  const Picture alone = Frame();
  GameObject* player = controller_->Player;

  // Bots' plates piled on the player's: its name is drawn as it was, and round it the
  // bots' plates have made way or faded.
  const Plates before = DrawnPlates();
  ASSERT_TRUE(before.count(playerPlate_)) << "the player's plate is not drawn";
  const gl::UiRect name = before.at(playerPlate_).box;
  GameObject* bots = player->parent()->FindInChildren("EnemyParent");
  ASSERT_NE(bots, nullptr);
  ASSERT_GE(bots->childCount(), 4);
  for (int i = 0; i < 4; ++i)
    bots->GetChild(i)->GetChild(2)->SetPosition(player->position() +
                                                Vec3(0.05f * static_cast<float>(i), 0.5f, 0.3f));
  // They part from the player's by gliding there, as in the crowd.
  Plates last = before;
  float landingStep = 0;
  for (int f = 0; f < 30; ++f) {
    Frames(1);
    const Plates now = DrawnPlates();
    landingStep = std::max(landingStep, LargestStep(last, now));
    last = now;
  }
  EXPECT_LE(landingStep, 5.0f) << "a plate jumped off the player's";
  const Picture piledOn = Frame();
  int yellow = 0, kept = 0;
  double change = 0;
  int pixels = 0;
  for (int y = static_cast<int>(name.min.y); y < static_cast<int>(name.max.y); ++y)
    for (int x = static_cast<int>(name.min.x); x < static_cast<int>(name.max.x); ++x) {
      const uint8_t *a = alone.at(x, y), *b = piledOn.at(x, y);
      for (int k = 0; k < 3; ++k) change += std::abs(int(a[k]) - int(b[k]));
      ++pixels;
      if (!NameYellow(a)) continue;
      ++yellow;
      kept += NameYellow(b);
    }
  ASSERT_GT(yellow, 60) << "no player name found";
  EXPECT_GE(kept, yellow * 97 / 100) << "a bot's plate covers the player's name";
  EXPECT_LT(change / (3.0 * pixels), 14.0) << "the bots' plates stay on the player's, whole";

  // A bot steps right in front of the player (between it and the camera): the ring
  // still shows where the bot stands over it. Pictures without the ring tell where that
  // is; the plates are put away, since they would stand over it too.
  holder_->SetActive(false);
  playerPlate_->parent()->SetActive(false);
  GameObject* ringObject = player->FindInChildren("PlayerRing");
  ASSERT_NE(ringObject, nullptr);
  auto shot = [&](bool ringShown) {
    ringObject->SetActive(ringShown);
    Frames(2);
    return Frame();
  };
  const Picture clear = shot(true), clearBare = shot(false);
  GameObject* bot = bots->GetChild(0);
  GameObject* camera = engine_->scenes().FindObject("Main Camera");
  Vec3 toward = camera->position() - player->position();
  toward.y = 0;
  toward = glm::normalize(toward);
  bot->SetPosition(player->position() + toward * 0.95f);
  const Picture blocked = shot(true), blockedBare = shot(false);

  // The ring is where showing it changes the picture; the bot stands over the part of
  // it where the bot changes the picture without it.
  const auto differ = [](const Picture& a, const Picture& b, int x, int y) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += std::abs(int(a.at(x, y)[k]) - int(b.at(x, y)[k]));
    return d >= 60;
  };
  int ring = 0, covered = 0, shown = 0;
  const Vec3 seen =
      camera->GetComponent<Camera>()->WorldToScreenPoint(player->position(), engine_->screenSize());
  const int x0 = std::max(0, static_cast<int>(seen.x) - 160),
            x1 = std::min(clear.width, static_cast<int>(seen.x) + 160);
  const int y0 = std::max(0, static_cast<int>(seen.y) - 160),
            y1 = std::min(clear.height, static_cast<int>(seen.y) + 80);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (!differ(clear, clearBare, x, y)) continue;
      ++ring;
      if (!differ(clearBare, blockedBare, x, y)) continue;
      ++covered;
      shown += differ(blocked, blockedBare, x, y);
    }
  ASSERT_GT(ring, 300) << "no ring under the player's cat";
  ASSERT_GT(covered, 40) << "the bot stands over none of the ring";
  EXPECT_GT(shown, covered * 8 / 10) << "the bot hides the player's ring (" << shown << " of " << covered
                                     << " pixels shown)";
}

} // namespace
