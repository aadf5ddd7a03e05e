#pragma once
// The desktop's video decoder (video_decoder.h, FFmpeg) as the engine's VideoFrames.
#include "platform/video_frames.h"

std::unique_ptr<VideoFrames> OpenDesktopVideo(const std::string& path, bool looping, AudioStream* audio);
