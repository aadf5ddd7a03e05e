// What the pictures frame, through the game's own camera, headless: the platform
// fills a match's picture at the window shapes players have (rays through the drawn
// view's pixels onto the arena's physics), the picture keeps the rig's yaw (so a
// drag steers the way it shows), the lobby's preview cat faces the player most of
// a turn, and the state hash leaves the view layer out.
#include "MatchFixture.h"

#include "app/SceneHash.h"
#include "app/desktop/Session.h"
#include "arena/GroundController.h"
#include "combatants/CombatTypes.h"
#include "hud/StageFacing.h"
#include "platform/physics.h"
#include "platform/render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Shape {
  const char* name;
  Vec2 size;
};
const Shape kShapes[] = {{"1280x720", {1280, 720}}, {"2400x1080", {2400, 1080}}, {"720x1280", {720, 1280}}};

// Share of the picture's pixels (a grid of them) whose ray misses the platform's top.
float VoidShare(Scene& scene, const Camera& camera, Vec2 screen) {
  const Mat4 inverse = glm::inverse(camera.ProjectionMatrix(screen.x / screen.y) * camera.ViewMatrix());
  const int columns = 64, rows = 64;
  int missed = 0;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const Vec2 ndc{(static_cast<float>(i) + 0.5f) / columns * 2.0f - 1.0f,
                     (static_cast<float>(j) + 0.5f) / rows * 2.0f - 1.0f};
      const Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
      const Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
      const Vec3 from = Vec3(nearPoint) / nearPoint.w;
      const Vec3 dir = maths::Normalized(Vec3(farPoint) / farPoint.w - from);
      RaycastHit hit;
      const bool ground = Physics::Raycast(scene, from, dir, hit, 200.0f, arena::kMaskGround) && hit.object &&
                          hit.object->CompareTag(arena::kTagGround);
      missed += !ground;
    }
  return static_cast<float>(missed) / static_cast<float>(columns * rows);
}

} // namespace

class Framing : public MatchFixture {};

TEST_F(Framing, ThePlatformFillsTheMatchPictureAtEveryShapeAndKeepsTheRigsYaw) {
  // At the start of a match (the countdown: every map at its full size, the player
  // at the centre), on each of the four maps in turn.
  engine->store().SetString("guide", "guided");
  Boot();
  Click("BtnStart");
  RunSeconds(0.5f);
  GameObject* cameraObject = controller()->cameraObj;
  auto* camera = cameraObject->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  // The rig's own pose, as the picture was drawn from it before it was framed: a
  // probe on the same object with no framing of its own.
  auto* bare = cameraObject->AddComponent<Camera>();
  GameObject* maps = controller()->groundController->MapGround;
  ASSERT_NE(maps, nullptr);
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    engine->SetScreenSize(s.size);
    Step();
    float drawn = 0, own = 0;
    for (int m = 0; m < maps->childCount(); ++m) {
      for (int i = 0; i < maps->childCount(); ++i) maps->GetChild(i)->SetActive(i == m);
      bare->fieldOfView = camera->fieldOfView;
      const float d = VoidShare(*gameScene(), *camera, s.size), o = VoidShare(*gameScene(), *bare, s.size);
      if (std::getenv("FRAMING_PER_MAP"))
        std::printf("  map %d: %.1f %% (rig %.1f %%)\n", m, d * 100, o * 100);
      drawn += d / static_cast<float>(maps->childCount());
      own += o / static_cast<float>(maps->childCount());
    }
    std::printf("void share at %s, mean of the maps: %.1f %% of the picture (the rig's own view: %.1f %%)\n",
                s.name, drawn * 100.0f, own * 100.0f);
    EXPECT_LT(drawn, 0.11f) << "the void takes this share of the picture";
    EXPECT_LT(drawn, own * 0.5f);
    // A drag steers by the camera object's yaw: the picture turns as it does.
    EXPECT_NEAR(maths::YawOf(camera->ViewRotation()), maths::YawOf(cameraObject->rotation()), 0.05f);
  }
}

TEST_F(Framing, ThePreviewCatFacesThePlayerMostOfATurnAndStillTurnsRound) {
  Boot();
  GameObject* stand = controller()->cameraObj->GetChild(0);
  GameObject* turntable = stand->GetChild(0);
  GameObject* room = Named("PreviewStandView");
  ASSERT_NE(room, nullptr);
  auto* facing = room->GetComponent<StageFacing>();
  ASSERT_NE(facing, nullptr);
  ASSERT_NE(facing->view, nullptr);
  const Quat rest = facing->rest;
  // The cat's face at rest points at the eye; as the turntable turns, the face turns
  // with it, and the eye swings about the look point by the view's orbit.
  const Vec3 restFace = maths::Normalized(Vec3(facing->view->eye.x, 0.0f, facing->view->eye.z));
  int facingFront = 0, frames = 0;
  bool sawBack = false;
  const Quat start = turntable->localRotation();
  for (int i = 0; i < 480; ++i) { // 8 s: more than a whole turn at 50 degrees a second
    Step();
    const Quat turn = turntable->localRotation() * glm::inverse(rest);
    const Vec3 face = turn * restFace;
    const Vec3 eye = facing->view->orbit * restFace;
    const float cosine = glm::dot(Vec3(face.x, 0, face.z), Vec3(eye.x, 0, eye.z));
    ++frames;
    facingFront += cosine > 0.0f;
    sawBack = sawBack || cosine < -0.9f;
  }
  EXPECT_NE(turntable->localRotation(), start) << "the stand does not turn";
  EXPECT_TRUE(sawBack) << "the cat never shows its back: it no longer turns round";
  EXPECT_GT(facingFront, frames * 65 / 100)
      << "the cat faces the player " << facingFront << " of " << frames << " frames";
}

TEST_F(Framing, TheStateHashLeavesTheViewLayerOut) {
  Boot();
  const uint64_t start = HashScenes(*engine);
  GameObject* root = gameScene()->root(0);
  GameObject* shown = root->CreateChild("OnlyShown");
  shown->SetLayer(kViewLayer);
  shown->CreateChild("Inside")->SetLocalPosition({1, 2, 3});
  shown->SetLocalScale(Vec3(2.0f));
  EXPECT_EQ(HashScenes(*engine), start) << "an object that only shows changes the hash";
  root->CreateChild("Played");
  EXPECT_NE(HashScenes(*engine), start) << "an object of play does not change the hash";
}
