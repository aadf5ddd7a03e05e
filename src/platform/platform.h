#pragma once
// What a platform hands the engine: every service the engine and the game reach
// beyond the C++ library, in one value. A new platform (Android next) fills this
// struct, and a window (sdl/GameWindow) draws the scenes; nothing else is asked.
//
// Each field may stay empty: the engine then keeps the headless behaviour that tests
// and the simulator play with, written beside each field.
//
//   platform      store          device          audio    video     images      navigation
//   headless      (memory)       (recording)     (silent) (none)    (none)      (in place)
//   desktop       SQLite (WAL)   DesktopDevice   mixer    FFmpeg    SDL2_image  NavBuildThread
//   web page      SQLite (IDBFS) WebDevice       mixer    <video>   SDL2_image  (in place)
//   node sim      (memory)       (recording)     (silent) (none)    (none)      NodeNavBuilder
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/image.h"
#include "platform/navmesh.h"
#include "platform/store.h"
#include "platform/video_frames.h"

#include <memory>

struct PlatformServices {
  // The settings store (store.h: OpenSqliteStore on a file). Empty: a store in memory,
  // gone when the engine goes.
  std::unique_ptr<Store> store;
  // Toasts, vibration, reachability, language, links, packages, notifications
  // (device.h). Empty: a RecordingDevice, which remembers every call and logs toasts.
  std::unique_ptr<Device> device;
  // Opens the sound output when it is first used (audio.h). Empty: silent books, the
  // sources still reporting play for their clips' length.
  AudioOutputOpener audioOutput;
  // Decodes a local video file for VideoPlayer (video_frames.h). Empty: no video prepares.
  VideoOpener videoOpener;
  // Reads image files into textures (image.h; the flags). Empty: every load fails,
  // logged once.
  ImageDecoder imageDecoder = nullptr;
  // Builds navigation meshes away from the main thread (navmesh.h). Empty: a background
  // build runs on the main thread when it is asked for, and lands on the same frame as
  // one built elsewhere would.
  std::unique_ptr<NavBuildService> navBuild;
};
