#pragma once
// FFmpeg's functions the video decoder calls, found in its libraries when the first
// video opens rather than linked: a game that plays no promo never maps FFmpeg and the
// eighty-odd codec libraries it pulls in (about 16 MiB resident).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace ffmpeg {

struct Library {
#define CATARENA_FFMPEG_FUNCTION(name) decltype(&::name) name = nullptr;
#include "platform/desktop/ffmpeg_functions.inc"
#undef CATARENA_FFMPEG_FUNCTION
};

// The functions, loaded on the first call (from any thread); null when a library or a
// function is missing, with the reason in `why`.
const Library* Load(std::string* why = nullptr);
// Whether this process has mapped FFmpeg's libraries yet.
bool Loaded();

} // namespace ffmpeg
