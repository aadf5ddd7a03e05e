// The video reader on any bytes in a .mp4 file, with or without its sound: it fails
// or plays, never crashes, hands out frames in order, and always stops when asked.
#include "FuzzSupport.h"
#include "platform/audio_stream.h"
#include "platform/desktop/video_decoder.h"
#include "platform/render.h"

#include <chrono>
#include <memory>
#include <thread>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzzing::Scratch() / "clip.mp4";
  // The last byte picks looping and the sound; the decoder must stop either way.
  const uint8_t mode = size > 0 ? data[size - 1] : 0;
  fuzzing::WriteFile(file, data, size);
  // This thread stands in for the mixer: the stream is read here, not by a device.
  std::unique_ptr<AudioStream> sound;
  if (mode & 2) {
    sound = std::make_unique<AudioStream>(0.25);
    sound->SetPlaying(true);
  }
  VideoDecoder decoder(file.string(), mode & 1, sound.get());
  if (decoder.WaitReady(2.0) != VideoDecoder::State::Ready) return 0;
  Texture texture;
  int16_t mixed[2 * 256] = {};
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int taken = 0;
  double lastPts = -1;
  while (taken < 48 && !decoder.Finished() && std::chrono::steady_clock::now() < until) {
    if (sound) sound->MixInto(mixed, 256);
    double pts = 0;
    int loop = 0;
    if (!decoder.Front(pts, loop)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if (pts < lastPts) fuzzing::Fail("frames came out of presentation order");
    lastPts = pts;
    decoder.PopInto(texture);
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.rgba.size() != static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4)
      fuzzing::Fail("a frame of a bad size was handed out");
    ++taken;
  }
  return 0;
}
