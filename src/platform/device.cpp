/*
 * Out-of-line parts of the recording device: toasts are stored and logged, package queries search
 * installedPackages for an exact match.
 */
#include "platform/device.h"

#include "platform/log.h"

#include <algorithm>

void RecordingDevice::ShowToast(std::string_view message) {
  toasts.emplace_back(message);
  spdlog::info("toast: {}", message);
}

bool RecordingDevice::HasLaunchIntentForPackage(std::string_view id) {
  return std::find(installedPackages.begin(), installedPackages.end(), id) != installedPackages.end();
}
