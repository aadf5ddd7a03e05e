# ThreadSanitizer's own small test program (CATARENA_TSAN): the engine's files and
# the tests of the code that runs work on threads of its own: the navmesh background
# refresh, the video decoder and the video's sound on the mixer's thread. Not the
# whole game: CI builds it on two cores.
# scripts/tsan.sh builds and runs it.
find_package(GTest REQUIRED)
catarena_sources(CATARENA_TSAN_SOURCES ${PROJECT_SOURCE_DIR}/src DIRS ${CATARENA_ENGINE_DIRS})
list(APPEND CATARENA_TSAN_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/sdl/audio_mixer.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/desktop/NotifierCommand.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/desktop/ffmpeg_library.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/desktop/video_decoder.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/desktop/desktop_video.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/navmesh_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/video_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/video_audio_test.cpp)
add_executable(catarena_tsan_tests EXCLUDE_FROM_ALL ${CATARENA_TSAN_SOURCES})
target_compile_definitions(catarena_tsan_tests PRIVATE ${CATARENA_DEFINITIONS})
target_include_directories(catarena_tsan_tests PRIVATE ${CATARENA_ROOT_engine} ${CATARENA_ROOT_backends}
  ${CATARENA_ROOT_desktop} ${PROJECT_SOURCE_DIR}/tests)
target_include_directories(catarena_tsan_tests SYSTEM PRIVATE ${RECAST_INCLUDE})
target_compile_options(catarena_tsan_tests PRIVATE ${CATARENA_WARNINGS})
# FFmpeg is not linked (CATARENA_ALL_LIBS): the decoder loads it when a video opens.
target_include_directories(catarena_tsan_tests SYSTEM PRIVATE ${CATARENA_FFMPEG_INCLUDE})
target_link_libraries(catarena_tsan_tests PRIVATE ${CATARENA_ALL_LIBS} GTest::gtest GTest::gtest_main)
