#include "match/AudioController.h"

#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"

void AudioController::PlayMusicBackground() {
  if (SceneController::isMuteMusic) {
    StopBgMusic();
    return;
  }
  if (!bgSource || bgClip.empty()) {
    spdlog::warn("audio: no music source or track");
    return;
  }
  const int a = engine().random().Range(0, static_cast<int>(bgClip.size()));
  bgSource->clip = bgClip[static_cast<size_t>(a)];
  // The mixer takes the loop flag when a clip starts, so it is set first.
  bgSource->SetLoop(true);
  bgSource->Play();
}

void AudioController::StopBgMusic() {
  if (bgSource) bgSource->Stop();
}

void AudioController::PlayOneHit(int index, bool isGameOver) {
  if (SceneController::isMuteSound) return;
  if (!oneHitSource || index < 0 || index >= static_cast<int>(oneHit.size())) {
    spdlog::warn("audio: no one-shot source or sound {}", index);
    return;
  }
  const auto& sound = oneHit[static_cast<size_t>(index)];
  oneHitSource->clip = sound;
  if (isGameOver) {
    // The game-over sound does not cut into a sound still playing.
    if (oneHitSource->isPlaying()) return;
    oneHitSource->Stop();
  }
  oneHitSource->PlayOneShot(sound);
}
