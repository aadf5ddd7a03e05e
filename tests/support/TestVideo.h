#pragma once
// Small real video files made on the spot with the ffmpeg command-line tool.
#include "platform/sdl/NotifierCommand.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace testvideo {

inline bool HaveFfmpeg() { return !notifier::FindProgram("ffmpeg").empty(); }

// A colour-bar clip with a tone: `seconds` long at `fps`, 64 x 48.
inline bool Make(const std::filesystem::path& file, double seconds = 1.0, int fps = 10) {
  std::filesystem::create_directories(file.parent_path());
  const std::string duration = std::to_string(seconds);
  const std::string source = "testsrc=size=64x48:rate=" + std::to_string(fps) + ":duration=" + duration;
  const int rc = notifier::RunCommand({"ffmpeg",
                                       "-nostdin",
                                       "-loglevel",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       source,
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:duration=" + duration,
                                       "-c:v",
                                       "mpeg4",
                                       "-pix_fmt",
                                       "yuv420p",
                                       "-c:a",
                                       "aac",
                                       "-shortest",
                                       file.string()},
                                      nullptr, 30.0);
  return rc == 0 && std::filesystem::file_size(file) > 0;
}

// The first `keep` bytes of `from`.
inline void Truncate(const std::filesystem::path& from, const std::filesystem::path& to, size_t keep) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(to, std::ios::binary) << bytes.substr(0, keep);
}

} // namespace testvideo
