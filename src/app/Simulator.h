#pragma once
#include "app/AppOptions.h"
#include "platform/video_frames.h"

// `catarena sim`: headless runs with a fixed frame time. Returns the exit code.
// `video` is the platform's video decoder (none: promo videos never prepare).
int RunSimulator(const AppOptions& options, const VideoOpener& video = {});
