#!/usr/bin/env bash
# Remakes the tiny H.264 seeds of the video reader in fuzz/corpus/video/: clips of
# 2 or 4 pixels on a side, where the scaler once wrote past a frame's buffer. Our
# own colour bars, no SEI or metadata, so each file stays under a kilobyte.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/corpus/video
for size in 2x2 4x4 2x4 4x2 2x64; do
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=size=$size:rate=5:duration=0.4" \
    -c:v libx264 -pix_fmt yuv420p -bsf:v filter_units=remove_types=6 -map_metadata -1 \
    -fflags +bitexact -flags:v +bitexact -movflags +faststart "$out/tiny_h264_$size.mp4"
done
