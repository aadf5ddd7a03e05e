#include "content/Synth.h"

#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 6.28318530718f;

float NoteHz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }
int Samples(float seconds) { return static_cast<int>(seconds * kRate); }

// Attack, then an exponential fall; a short release at the end avoids clicks.
float Envelope(float t, float length, float attack, float decay) {
  if (t < 0 || t >= length) return 0;
  const float a = t < attack ? t / attack : 1.0f;
  const float d = std::exp(-(t - std::min(t, attack)) / decay);
  const float release = std::min(1.0f, (length - t) / 0.02f);
  return a * d * release;
}

float Triangle(float phase) { // phase in cycles
  const float p = phase - std::floor(phase);
  return 4.0f * std::abs(p - 0.5f) - 1.0f;
}

// A soft, bell-ish voice: a sine with a little of its octave and twelfth.
float Soft(float phase) {
  return std::sin(kTwoPi * phase) + 0.25f * std::sin(2 * kTwoPi * phase) +
         0.08f * std::sin(3 * kTwoPi * phase);
}

// Adds a note; with `wrap` its tail continues at the start (for loops).
void AddNote(std::vector<float>& out, float start, float length, float hz, float gain, float attack,
             float decay, float (*voice)(float), bool wrap) {
  const int first = Samples(start);
  const int count = Samples(length);
  const int size = static_cast<int>(out.size());
  for (int i = 0; i < count; ++i) {
    int at = first + i;
    if (at >= size) {
      if (!wrap) break;
      at %= size;
    }
    const float t = static_cast<float>(i) / kRate;
    out[static_cast<size_t>(at)] += gain * Envelope(t, length, attack, decay) * voice(hz * t);
  }
}

// Deterministic noise for percussive bits (not the game's random source).
class Noise {
public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

private:
  uint32_t state_ = 0x2545F491u;
};

// A sweep from `fromHz` to `toHz` (exponential) under an envelope.
void AddSweep(std::vector<float>& out, float start, float length, float fromHz, float toHz, float gain,
              float attack, float decay, float (*voice)(float)) {
  const int first = Samples(start);
  const int count = Samples(length);
  double phase = 0;
  for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float hz = fromHz * std::pow(toHz / fromHz, t / length);
    phase += hz / kRate;
    out[static_cast<size_t>(first + i)] +=
        gain * Envelope(t, length, attack, decay) * voice(static_cast<float>(phase - std::floor(phase)));
  }
}

float Sine(float phase) { return std::sin(kTwoPi * phase); }

// Peaks, full scale = 1. Every effect peaks at -6 dBFS so two at once, or one over
// the music, still leave headroom; the music sits 6 dB under the effects.
constexpr float kEffectPeak = 0.5f; // -6 dBFS
constexpr float kMusicPeak = 0.25f; // -12 dBFS

void Normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m <= 0) return;
  for (float& v : s) v *= peak / m;
}

std::vector<float> Hit() {
  std::vector<float> s(static_cast<size_t>(Samples(0.22f)), 0.0f);
  AddSweep(s, 0, 0.2f, 320, 110, 0.9f, 0.003f, 0.07f, Sine); // the bump
  Noise noise;
  const int click = Samples(0.03f); // a soft click on contact
  for (int i = 0; i < click; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(click);
    s[static_cast<size_t>(i)] += 0.25f * noise.Next() * std::min(1.0f, t * 15.0f) * (1.0f - t);
  }
  Normalise(s, kEffectPeak);
  return s;
}

std::vector<float> Lose() {
  std::vector<float> s(static_cast<size_t>(Samples(1.3f)), 0.0f);
  const int notes[] = {67, 64, 60}; // G E C, falling
  for (int i = 0; i < 3; ++i) {
    const float len = i == 2 ? 0.7f : 0.3f;
    AddSweep(s, 0.28f * static_cast<float>(i), len, NoteHz(notes[i]),
             NoteHz(notes[i]) * (i == 2 ? 0.94f : 0.99f), 0.6f, 0.01f, i == 2 ? 0.4f : 0.2f, Triangle);
  }
  Normalise(s, kEffectPeak);
  return s;
}

std::vector<float> Win() {
  std::vector<float> s(static_cast<size_t>(Samples(1.4f)), 0.0f);
  const int notes[] = {72, 76, 79, 84}; // C E G C, rising
  for (int i = 0; i < 4; ++i) {
    const float start = 0.11f * static_cast<float>(i);
    const float len = i == 3 ? 0.95f : 0.3f;
    AddNote(s, start, len, NoteHz(notes[i]), 0.5f, 0.005f, i == 3 ? 0.45f : 0.15f, Soft, false);
  }
  AddNote(s, 0.33f, 0.95f, NoteHz(60), 0.35f, 0.01f, 0.5f, Triangle, false); // a warm floor under it
  Normalise(s, kEffectPeak);
  return s;
}

std::vector<float> Kill() {
  std::vector<float> s(static_cast<size_t>(Samples(0.45f)), 0.0f);
  AddSweep(s, 0, 0.08f, 500, 1100, 0.5f, 0.002f, 0.05f, Sine);             // pop
  AddNote(s, 0.06f, 0.38f, NoteHz(88), 0.45f, 0.003f, 0.12f, Soft, false); // ding (E6)
  Normalise(s, kEffectPeak);
  return s;
}

std::vector<float> Skill() {
  std::vector<float> s(static_cast<size_t>(Samples(0.5f)), 0.0f);
  AddSweep(s, 0, 0.45f, 220, 880, 0.5f, 0.05f, 0.3f, Triangle);
  Noise noise;
  float low = 0; // a rising whoosh: noise through a one-pole filter that opens up
  const int n = Samples(0.45f);
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float k = 0.02f + 0.25f * t;
    low += k * (noise.Next() - low);
    s[static_cast<size_t>(i)] += 0.6f * low * std::sin(3.14159265f * t);
  }
  Normalise(s, kEffectPeak);
  return s;
}

} // namespace

namespace {
constexpr float kBeat = 0.5f; // seconds: 120 beats a minute
constexpr int kBars = 4;
} // namespace

int Synth::BackgroundTrackFrames() { return Samples(kBeat * 4 * kBars); }

std::vector<float> Synth::BackgroundTrack() {
  std::vector<float> s(static_cast<size_t>(BackgroundTrackFrames()), 0.0f);

  // C - G - Am - F; the bass walks root, fifth, octave, fifth each bar.
  const int roots[kBars] = {48, 43, 45, 41};
  for (int bar = 0; bar < kBars; ++bar) {
    const int walk[4] = {0, 7, 12, 7};
    for (int b = 0; b < 4; ++b) {
      const float start = (static_cast<float>(bar * 4 + b)) * kBeat;
      AddNote(s, start, kBeat * 0.95f, NoteHz(roots[bar] + walk[b]), 0.32f, 0.01f, 0.35f, Triangle, true);
    }
  }
  // A light melody in eighths; 0 is a rest.
  const int melody[kBars][8] = {
      {72, 76, 79, 76, 77, 76, 74, 72},
      {71, 74, 79, 74, 76, 74, 72, 71},
      {72, 76, 81, 79, 77, 76, 74, 76},
      {77, 76, 74, 72, 74, 0, 67, 0},
  };
  for (int bar = 0; bar < kBars; ++bar) {
    for (int e = 0; e < 8; ++e) {
      if (!melody[bar][e]) continue;
      const float start = (static_cast<float>(bar * 8 + e)) * kBeat * 0.5f;
      AddNote(s, start, kBeat * 0.9f, NoteHz(melody[bar][e]), 0.22f, 0.008f, 0.22f, Soft, true);
    }
  }
  // Soft offbeat taps keep it bouncing.
  Noise noise;
  for (int beat = 0; beat < kBars * 4; ++beat) {
    const int at = Samples((static_cast<float>(beat) + 0.5f) * kBeat);
    const int n = Samples(0.04f);
    for (int i = 0; i < n; ++i) {
      const float attack = std::min(1.0f, static_cast<float>(i) / Samples(0.002f));
      s[static_cast<size_t>(at + i)] +=
          0.05f * noise.Next() * attack * std::exp(-static_cast<float>(i) / (static_cast<float>(n) * 0.25f));
    }
  }
  Normalise(s, kMusicPeak);
  return s;
}

std::vector<float> Synth::OneShot(int index) {
  switch (index) {
  case 0:
    return Hit();
  case 1:
    return Lose();
  case 2:
    return Win();
  case 3:
    return Kill();
  case 4:
    return Skill();
  default:
    return {};
  }
}

const std::shared_ptr<AudioClip>& Synth::Music() {
  // Made when first played: the simulator never plays it.
  static const std::shared_ptr<AudioClip> clip =
      std::make_shared<AudioClip>("music_lobby", BackgroundTrackFrames(), &BackgroundTrack);
  return clip;
}

const std::array<std::shared_ptr<AudioClip>, Synth::kOneShotCount>& Synth::OneShots() {
  static const std::array<std::shared_ptr<AudioClip>, kOneShotCount> clips = [] {
    const char* names[kOneShotCount] = {"sfx_hit", "sfx_lose", "sfx_win", "sfx_kill", "sfx_skill"};
    std::array<std::shared_ptr<AudioClip>, kOneShotCount> out;
    for (int i = 0; i < kOneShotCount; ++i)
      out[static_cast<size_t>(i)] = std::make_shared<AudioClip>(names[i], OneShot(i));
    return out;
  }();
  return clips;
}
