#pragma once
// Our own small synthesiser: the game's music and sound effects are made at start,
// not loaded. Everything is mono at AudioClip::kSampleRate.
#include <array>
#include <memory>
#include <vector>

class AudioClip;

class Synth {
public:
  // A few bars of a cheerful melody over a bass line; loops without a seam.
  static std::vector<float> BackgroundTrack();
  static int BackgroundTrackFrames(); // its length, known without making it
  // The one-shots by the audio controller's indices: hit, lose, win, kill, skill.
  static std::vector<float> OneShot(int index);
  static constexpr int kOneShotCount = 5;

  // The clips made once for the whole process and shared.
  static const std::shared_ptr<AudioClip>& Music();
  static const std::array<std::shared_ptr<AudioClip>, kOneShotCount>& OneShots();
};
