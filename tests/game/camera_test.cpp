// The camera rig: the field of view set at each kill, the lift of its offset as the
// player grows, and the smoothed follow.
#include "CombatFixture.h"

#include "camera/CameraController.h"
#include "platform/render.h"

class CameraTest : public CombatFixture {
protected:
  // Dereferences the controller and its rig unchecked, so call it only after Boot or StartMatch.
  CameraController& Rig() const { return *controller()->cameraController; }
};

TEST_F(CameraTest, FieldOfViewLiftsTheOffsetByThePlayersSize) {
  Boot();
  CameraController& rig = Rig();
  struct Case {
    float size, raise;
  };
  // Three rows expect size - 0.25, as in 1.25 - 0.25 = 1 and 0.2 - 0.25 = -0.05. The row for 1.3
  // expects a flat 0.25 instead of 1.05.
  for (const Case& c : {Case{0.25f, 0}, Case{1.25f, 1}, Case{1.3f, 0.25f}, Case{0.2f, -0.05f}}) {
    SCOPED_TRACE(c.size);
    playerRecord().size = c.size;
    // Read afresh for each case because every call adds its lift to the offset left by the last
    // one.
    const Vec3 before = rig.offset;
    rig.SetFieldOfView(40);
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView, 40.0f);
    EXPECT_NEAR(rig.offset.y - before.y, c.raise, 1e-5f);
    EXPECT_EQ(rig.offset.x, before.x);
    EXPECT_EQ(rig.offset.z, before.z);
  }
  // Two kills in one match: sizes 0.5 then 0.75 lift by 0.25, then 0.5 more.
  const float start = rig.offset.y;
  playerRecord().size = 0.5f;
  rig.SetFieldOfView(40);
  playerRecord().size = 0.75f;
  rig.SetFieldOfView(40);
  EXPECT_NEAR(rig.offset.y - start, 0.75f, 1e-5f);
}

TEST_F(CameraTest, APlayersKillSetsTheFieldOfViewFromTheBotCount) {
  StartMatch();
  struct Case {
    int bots;
    float fieldOfView;
  };
  size_t next = 0;
  // The division is a whole-number one: 10 div 12 = 0 leaves 40, and 10 div 5 = 2 gives 0.5 x 4 x
  // 2 + 40 = 44. The size used is the one after the kill.
  for (const Case& c : {Case{12, 40}, Case{5, 44}}) {
    SCOPED_TRACE(c.bots);
    manager().numOfEnemy = c.bots;
    playerRecord().size = 0.25f;
    // Cleared so that a value left from before cannot pass for the expected 40.
    Rig().cam->fieldOfView = 0;
    EnemyMovement& victim = Brain(Bot(next++));
    victim.lastHitObject = controller()->Player;
    victim.IncreasingStrong();
    EXPECT_FLOAT_EQ(playerRecord().size, 0.5f);
    EXPECT_FLOAT_EQ(Rig().cam->fieldOfView, c.fieldOfView) << "0.5 x 4 x (10 div bots) + 40";
  }
  EXPECT_EQ(playerRecord().countKill, 2);
}

TEST_F(CameraTest, PlayFramingClosesAnEighthOfTheGapPerStep) {
  StartMatch();
  CameraController& rig = Rig();
  GameObject* player = controller()->Player;
  // Keeps physics from moving the player, so the desired point stays put between steps.
  player->GetComponent<Rigidbody>()->SetKinematic(true);
  const Vec3 desired = player->position() + rig.offset;
  // Starts 8 units off: one step leaves 8 x 7/8 = 7, the next 7 x 7/8 = 6.125.
  rig.gameObject().SetPosition(desired + Vec3(0, 0, 8));
  rig.MoveCamera();
  EXPECT_NEAR(maths::Distance(rig.gameObject().position(), desired), 7.0f, 1e-4f);
  rig.MoveCamera();
  EXPECT_NEAR(maths::Distance(rig.gameObject().position(), desired), 6.125f, 1e-4f);
  controller()->isGameOver = true;
  const Vec3 held = rig.gameObject().position();
  rig.MoveCamera();
  EXPECT_EQ(rig.gameObject().position(), held) << "frozen after the match is lost";
}
