#pragma once
// Scale tweens driven by the frame loop (scaled time). A tween ends early when its
// object is destroyed; a new scale tween on an object replaces the one running.
#include "platform/maths.h"
#include "platform/scene.h"

#include <vector>

class Tweens {
public:
  // Room for every combatant's growth and the shop's punches at once: starting a tween
  // mid-match (a kill) allocates nothing.
  static constexpr size_t kReserved = 64;
  Tweens() { tweens_.reserve(kReserved); }

  // Scales `object` from its current local scale to `target` over `duration`
  // seconds, easing out.
  void ScaleTo(GameObject* object, const Vec3& target, float duration);
  // Kicks the scale by `amount` and springs back to where it was over `duration`
  // seconds with `vibrato` oscillations; the object ends at its original scale.
  void PunchScale(GameObject* object, const Vec3& amount, float duration, int vibrato = 5);
  // Stops every tween on `object`, leaving the scale where it is.
  void Kill(GameObject* object);
  bool IsTweening(const GameObject* object) const;
  void Advance(float dt);
  int count() const { return static_cast<int>(tweens_.size()); }

private:
  enum class Kind { ScaleTo, Punch };
  struct Tween {
    Kind kind;
    Handle<GameObject> object;
    const GameObject* key;
    Vec3 from, to;
    float duration, elapsed;
    int vibrato;
  };
  std::vector<Tween> tweens_;
  void Replace(Tween t);
};
