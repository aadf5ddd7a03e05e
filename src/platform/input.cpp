#include "platform/input.h"

#include "platform/engine.h"

void Input::Drag(Vec2 position, Vec2 startPosition) {
  queued_ = {position, startPosition};
  dragQueued_ = true;
  // A new drag after an end in the same frame (a key steering again as the finger
  // lifts) is going on at the frame's end.
  endQueued_ = false;
}

bool Input::BeginFrame() {
  backPressed_ = backQueued_;
  backQueued_ = false;
  const bool deliver = dragQueued_;
  if (dragQueued_) {
    current_ = queued_;
    dragging_ = true;
    dragQueued_ = false;
  }
  if (endQueued_) {
    dragging_ = false;
    endQueued_ = false;
  }
  return deliver;
}

void DragReceiver::OnEnable() { engine().AddDragReceiver(this); }

void DragReceiver::OnDisable() { engine().RemoveDragReceiver(this); }
