#include "match/Demo.h"

#include "hud/CountryFlags.h"
#include "platform/log.h"
#include "platform/ui.h"

void Demo::OnCreate() {
  image_ = GetComponent<Image>();
  if (!image_) spdlog::warn("demo flag: no image on '{}'", gameObject().name());
}

// At start, not at creation: the scene's CountryFlags object installs the set first.
void Demo::OnStart() {
  if (image_) image_->sprite = CountryFlags::GetFlag();
}

void Demo::_Next() {
  if (image_) image_->sprite = CountryFlags::GetRandomFlag();
}
