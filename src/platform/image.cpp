#include "platform/image.h"

#include "platform/log.h"
#include "platform/render.h"

#include <atomic>

namespace {
std::atomic<ImageDecoder> gDecoder{nullptr};
std::atomic<bool> gWarned{false};
} // namespace

void SetImageDecoder(ImageDecoder decoder) { gDecoder.store(decoder); }

std::shared_ptr<Texture> LoadImage(const std::filesystem::path& file) {
  if (ImageDecoder decoder = gDecoder.load()) return decoder(file);
  if (!gWarned.exchange(true))
    spdlog::warn("images: no image decoder on this platform; '{}' not read", file.string());
  return nullptr;
}
