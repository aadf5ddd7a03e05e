#pragma once
// Background music and the game's one-shot sounds. Sits on the match controller's
// object; the mute switches are the match controller's process-wide flags.
#include "platform/audio.h"
#include "platform/scene.h"

#include <memory>
#include <vector>

class AudioController : public Behaviour {
public:
  // One-shot indices into oneHit.
  static constexpr int kSoundHit = 0;
  static constexpr int kSoundLose = 1;
  static constexpr int kSoundWin = 2;
  static constexpr int kSoundKill = 3;
  static constexpr int kSoundSkill = 4;

  AudioSource* bgSource = nullptr;
  AudioSource* oneHitSource = nullptr;
  std::vector<std::shared_ptr<AudioClip>> bgClip;
  std::vector<std::shared_ptr<AudioClip>> oneHit;

  void PlayMusicBackground();
  void StopBgMusic();
  void PlayOneHit(int index, bool isGameOver);
};
