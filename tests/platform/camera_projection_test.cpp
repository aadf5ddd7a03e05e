// The camera's picture is not mirrored: points to the camera's local right, up and
// ahead land right, up and in the middle of the screen, the way a person sees the
// world the behaviours move in (right = up x forward).
#include "platform/engine.h"
#include "platform/render.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProjectionCase {
  std::string name;
  Vec3 local;  // in the camera's frame: x right, y up, z ahead
  Vec2 screen; // expected pixel position, y up
  float depth; // expected z of the projection
};

class CameraProjection : public ::testing::Test {
protected:
  void SetUp() override {
    engine.scenes().Register(0, "Camera", [this](Scene& s) {
      GameObject* o = s.CreateRoot("Camera");
      camera = o->AddComponent<Camera>();
      camera->fieldOfView = 90.0f;
    });
    engine.scenes().LoadSceneNow(0);
  }
  Engine engine;
  Camera* camera = nullptr;
};

TEST_F(CameraProjection, LocalRightUpAndAheadLandRightUpAndCentred) {
  const Vec2 screen{800, 400}; // aspect 2: at depth 10 the picture spans x in [-20, 20], y in [-10, 10]
  const ProjectionCase cases[] = {
      {"ahead", {0, 0, 10}, {400, 200}, 10},           {"right", {10, 0, 10}, {600, 200}, 10},
      {"left", {-10, 0, 10}, {200, 200}, 10},          {"up", {0, 5, 10}, {400, 300}, 10},
      {"right and down", {20, -10, 10}, {800, 0}, 10},
  };
  // A camera turned and raised like the game's: the case holds in its own frame.
  const Quat rotations[] = {maths::Identity(), maths::Euler(30, 0, 0), maths::Euler(25, 135, 0),
                            maths::Euler(0, -70, 0)};
  for (const Quat& r : rotations) {
    camera->gameObject().SetPosition(Vec3(3, 7, -4));
    camera->gameObject().SetRotation(r);
    for (const ProjectionCase& c : cases) {
      SCOPED_TRACE(c.name + " yaw " + std::to_string(maths::YawOf(r)));
      const Vec3 world = Vec3(3, 7, -4) + r * c.local;
      const Vec3 p = camera->WorldToScreenPoint(world, screen);
      EXPECT_NEAR(p.x, c.screen.x, 0.05f);
      EXPECT_NEAR(p.y, c.screen.y, 0.05f);
      EXPECT_NEAR(p.z, c.depth, 1e-3f);
    }
  }
}

TEST_F(CameraProjection, TheMatricesKeepDepthInFrontOfTheCameraInsideTheClipRange) {
  // Near and far planes map to the ends of the depth range; a point behind fails the w test.
  const Mat4 viewProj = camera->ProjectionMatrix(1.0f) * camera->ViewMatrix();
  const Vec4 nearPoint = viewProj * Vec4(0, 0, camera->nearClip, 1);
  const Vec4 farPoint = viewProj * Vec4(0, 0, camera->farClip, 1);
  const Vec4 behind = viewProj * Vec4(0, 0, -1, 1);
  EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
  EXPECT_LT(behind.w, 0.0f);
}

} // namespace
