#pragma once
// The browser's video decoder as the engine's VideoFrames (video_frames.h): the file's
// bytes (from the page's file system) play in a hidden, muted <video> element made by
// the page; each frame the player takes goes from the element straight into the GPU
// copy of the player's texture (texImage2D from the element; the texture's `rgba`
// stays empty). The element runs by its own clock and pauses while the player
// leaves a frame untaken (the player paused or hidden), as the desktop's worker waits
// on a full ring. The picture only: the promo's sound stays off in the page.
#include "platform/video_frames.h"

std::unique_ptr<VideoFrames> OpenWebVideo(const std::string& path, bool looping, AudioStream* audio);

// Frames uploaded into textures by every web video since the page started.
long long WebVideoFramesUploaded();
