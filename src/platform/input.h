#pragma once
// Player input for one frame: the back key and one-finger drag gestures. The
// window backend (or a test, or the autopilot) queues raw events between frames;
// the engine's input phase turns them into this frame's state and delivers drag
// updates to every live DragReceiver.
#include "platform/maths.h"
#include "platform/scene.h"

#include <functional>
#include <vector>

// One update of a one-finger drag, in screen pixels with y growing upward.
struct DragGesture {
  Vec2 position;      // where the finger is now
  Vec2 startPosition; // where the drag began
};

// Scene binding of the drag event: the content sets onDrag to the handler. Live
// receivers are listed with the engine, which delivers each drag update to them.
class DragReceiver : public Component {
public:
  std::function<void(const DragGesture&)> onDrag;

protected:
  void OnEnable() override;
  void OnDisable() override;
};

class Input {
public:
  // --- queued by the backend between frames
  void PressBack() { backQueued_ = true; }
  // A drag update (begins a drag when none is going on).
  void Drag(Vec2 position, Vec2 startPosition);
  // The finger went up.
  void EndDrag() { endQueued_ = true; }

  // --- read by behaviours during the frame
  bool backPressed() const { return backPressed_; }
  bool dragging() const { return dragging_; }
  const DragGesture& drag() const { return current_; }

private:
  friend class Engine;
  bool backQueued_ = false;
  bool backPressed_ = false;
  bool dragQueued_ = false;
  bool endQueued_ = false;
  bool dragging_ = false;
  DragGesture queued_{};
  DragGesture current_{};

  // Returns true when a drag update is to be delivered this frame.
  bool BeginFrame();
};
