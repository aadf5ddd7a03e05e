#pragma once
// Shows a spinning decoration upright: its parent turns about its own z axis (the
// crown's spin, a fixed number of degrees a frame), which would roll it over like a
// wheel; this child turns back that roll and spins about the wearer's up axis by
// the same angle instead, so the crown sits on the head and turns in place. A
// picture: the child is on the view layer and holds the mesh its parent no longer draws.
#include "platform/scene.h"

class UprightSpin : public Behaviour {
public:
  void OnLateUpdate() override;
};
