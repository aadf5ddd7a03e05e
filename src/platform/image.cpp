#include "platform/image.h"

#include "platform/log.h"
#include "platform/render.h"

#include <atomic>

namespace {
std::atomic<bool> gWarned{false}; // said once per process: every flag would say it again
} // namespace

std::shared_ptr<Texture> LoadImage(ImageDecoder decoder, const std::filesystem::path& file) {
  if (decoder) return decoder(file);
  if (!gWarned.exchange(true))
    spdlog::warn("images: no image decoder on this platform; '{}' not read", file.string());
  return nullptr;
}
