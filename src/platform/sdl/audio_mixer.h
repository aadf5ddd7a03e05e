#pragma once
// The desktop's audio output on SDL2_mixer, for AudioSystem (platform/audio.h).
#include "platform/audio_backend.h"

#include <memory>
#include <string>

// Null (with the reason in `error`) when no device can be opened.
std::unique_ptr<AudioBackend> OpenMixerBackend(int channels, int reserved, std::string& error);
