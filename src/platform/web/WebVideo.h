#pragma once
// The browser's video decoder as the engine's VideoFrames (video_frames.h): the file's
// bytes (from the page's file system) play in a hidden, muted <video> element made by
// the page; each new frame it shows is read back into the player's texture when the
// player takes it. The element runs by its own clock and pauses while the player
// leaves a frame untaken (the player paused or hidden), as the desktop's worker waits
// on a full ring. The picture only: the promo's sound stays off in the page.
#include "platform/video_frames.h"

std::unique_ptr<VideoFrames> OpenWebVideo(const std::string& path, bool looping, AudioStream* audio);

// Frames copied into textures by every web video since the page started.
long long WebVideoFramesCopied();
