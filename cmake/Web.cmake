# The browser build (emcmake cmake ... from scripts/build.sh web): the same engine and
# game, the SDL window and GL renderers over WebGL 2, and the web backends in
# src/platform/web. The C libraries come from scripts/web-deps.sh (Debian source
# packages built for wasm) under CATARENA_WEB_PREFIX; header-only ones from Debian.
# Libraries are linked by file, never with -lSDL2 and friends: emcc turns those into
# its downloading ports.
set(CATARENA_WEB_PREFIX "" CACHE PATH "Prefix of the wasm libraries (scripts/web-deps.sh prints it)")
if(NOT EXISTS "${CATARENA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "Web: no wasm libraries in '${CATARENA_WEB_PREFIX}'; run scripts/web-deps.sh")
endif()
set(_web_lib "${CATARENA_WEB_PREFIX}/lib")
set(_web_inc "${CATARENA_WEB_PREFIX}/include")

set(CATARENA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wno-deprecated-volatile
  -Wno-deprecated-experimental-coroutine) # libc++ 14 has only <experimental/coroutine>
if(CATARENA_WERROR)
  list(APPEND CATARENA_WARNINGS -Werror)
endif()

include(cmake/Flags.cmake)

file(GLOB_RECURSE _web_sources CONFIGURE_DEPENDS src/*.cpp)
# Desktop-only backends: FFmpeg's decoder, the notifier daemon's processes, the desktop
# window loop; the browser has its own in src/platform/web and src/app/WebRunner.cpp.
list(FILTER _web_sources EXCLUDE REGEX ".*/src/app/(main|WindowRunner)\\.cpp$")
list(FILTER _web_sources EXCLUDE REGEX ".*/src/platform/(video_decoder|sdl/NotifierCommand)\\.cpp$")

add_library(catarena_core STATIC ${_web_sources})
target_include_directories(catarena_core PUBLIC src)
target_include_directories(catarena_core SYSTEM PUBLIC ${_web_inc} ${_web_inc}/SDL2 ${_web_inc}/bullet
  ${_web_inc}/recastnavigation ${_web_inc}/freetype2)
target_compile_options(catarena_core PRIVATE ${CATARENA_WARNINGS})
target_compile_definitions(catarena_core PUBLIC
  CATARENA_VERSION="${PROJECT_VERSION}"
  CATARENA_PACKAGE_ID="${CATARENA_PACKAGE_ID}"
  CATARENA_STORE_ID="${CATARENA_STORE_ID}"
  CATARENA_ASSET_DIR="/assets"
  SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY
  GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
add_dependencies(catarena_core catarena_flags)

set(_web_libs
  ${_web_lib}/libSDL2_ttf.a ${_web_lib}/libfreetype.a ${_web_lib}/libSDL2_mixer.a
  ${_web_lib}/libSDL2_image.a ${_web_lib}/libSDL2.a
  ${_web_lib}/libBulletDynamics.a ${_web_lib}/libBulletCollision.a ${_web_lib}/libLinearMath.a
  ${_web_lib}/libDetour.a ${_web_lib}/libRecast.a ${_web_lib}/libsqlite3.a)
set(_web_link -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sEXPORTED_FUNCTIONS=_main,_htons,_ntohs
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap)

# The page: catarena.js + .wasm + .data (fonts and flags), next to our own index.html.
set(_fonts
  /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf
  /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# SHELL: keeps CMake from folding the repeated flag into one.
set(_preload "SHELL:--preload-file ${CMAKE_BINARY_DIR}/assets@/assets")
foreach(_font IN LISTS _fonts)
  list(APPEND _preload "SHELL:--preload-file ${_font}@${_font}")
endforeach()
add_executable(catarena src/app/main.cpp src/app/WebRunner.cpp)
target_link_libraries(catarena PRIVATE catarena_core ${_web_libs})
target_link_options(catarena PRIVATE ${_web_link} -sENVIRONMENT=web -lidbfs.js ${_preload})
set_target_properties(catarena PROPERTIES SUFFIX ".js")
add_custom_command(TARGET catarena POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_BINARY_DIR}/index.html")

# The headless simulator for node: one file with the wasm inside (node 20's fetch
# cannot load a .wasm by path), the host's files through NODERAWFS.
add_executable(catarena-sim src/app/main.cpp src/app/WebRunner.cpp)
target_link_libraries(catarena-sim PRIVATE catarena_core ${_web_libs})
target_link_options(catarena-sim PRIVATE ${_web_link} -sENVIRONMENT=node -sNODERAWFS=1
  -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
set_target_properties(catarena-sim PROPERTIES SUFFIX ".js")
