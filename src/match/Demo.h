#pragma once
// The lobby's flag picture: the flag of the device language's country at first,
// a random flag each time it is pressed.
#include "platform/scene.h"

class Image;

class Demo : public Behaviour {
public:
  // Bound to the picture's own button.
  void _Next();

  void OnStart() override;

protected:
  void OnCreate() override;

private:
  Image* image_ = nullptr; // on the same object
};
