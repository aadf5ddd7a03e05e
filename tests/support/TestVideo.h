#pragma once
// Small real video files made on the spot with the ffmpeg command-line tool.
#include "platform/desktop/NotifierCommand.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testvideo {

inline bool HaveFfmpeg() { return !notifier::FindProgram("ffmpeg").empty(); }

enum class Tone {
  Sine,    // a 440 Hz sine audio track
  None,    // picture only
  Corrupt, // an audio track whose every packet is garbage
};

// A colour-bar clip: `seconds` long at `fps`, 64 x 48, with `tone` for sound.
inline bool Make(const std::filesystem::path& file, double seconds = 1.0, int fps = 10,
                 Tone tone = Tone::Sine) {
  std::filesystem::create_directories(file.parent_path());
  const std::string duration = std::to_string(seconds);
  const std::string source = "testsrc=size=64x48:rate=" + std::to_string(fps) + ":duration=" + duration;
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                                   "-f",     "lavfi",    "-i",        source};
  if (tone != Tone::None)
    argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration});
  argv.insert(argv.end(), {"-c:v", "mpeg4", "-pix_fmt", "yuv420p"});
  if (tone != Tone::None) argv.insert(argv.end(), {"-c:a", "aac", "-shortest"});
  if (tone == Tone::Corrupt) argv.insert(argv.end(), {"-bsf:a", "noise=amount=1"});
  argv.push_back(file.string());
  const int rc = notifier::RunCommand(argv, nullptr, 30.0);
  std::error_code ec;
  return rc == 0 && std::filesystem::file_size(file, ec) > 0;
}

// The first `keep` bytes of `from`.
inline void Truncate(const std::filesystem::path& from, const std::filesystem::path& to, size_t keep) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(to, std::ios::binary) << bytes.substr(0, keep);
}

} // namespace testvideo
