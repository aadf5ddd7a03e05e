#pragma once
// H.264 clips of any size, made on the spot with the ffmpeg command-line tool
// (TestVideo.h makes the usual 64 x 48 MPEG-4 ones).
#include "platform/desktop/NotifierCommand.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testvideo {

// A colour-bar clip of `width` x `height` pixels, 0.3 s at 10 frames per second, no
// sound. False when ffmpeg is missing or has no H.264 encoder.
inline bool MakeH264(const std::filesystem::path& file, int width, int height) {
  std::filesystem::create_directories(file.parent_path());
  const std::string source =
      "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=10:duration=0.3";
  const std::vector<std::string> argv = {"ffmpeg",  "-nostdin", "-loglevel", "error",      "-y",
                                         "-f",      "lavfi",    "-i",        source,       "-c:v",
                                         "libx264", "-pix_fmt", "yuv420p",   file.string()};
  std::error_code ec;
  return notifier::RunCommand(argv, nullptr, 30.0) == 0 && std::filesystem::file_size(file, ec) > 0;
}

} // namespace testvideo
