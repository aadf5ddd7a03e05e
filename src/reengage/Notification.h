#pragma once
// Re-engagement: four local notifications scheduled whenever the app goes to the
// background, all cancelled when it comes back.
#include "platform/scene.h"

#include <array>
#include <string>

class Notification : public Behaviour {
public:
  const std::array<std::string, 4> title{"Hi. How are you today? ", "Gorgeous. Where are you?",
                                         "Hey, It's been a long time", "Hey, Come Back!"};
  const std::array<std::string, 4> des{
      "The cats miss you and we miss you, too", "The cats miss you and we miss you, too",
      "We miss the time we play together, hooman.", "We miss the time we play together, hooman."};
  const std::array<int, 4> time{1, 3, 7, 14}; // days

  void ScheduleCustom();
  void CancelAllNotification();
  void RegisterNotification();

  void OnAppPause(bool pause) override;
};
