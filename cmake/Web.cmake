# The browser build (emcmake cmake ... from scripts/build.sh web): the same layers as the
# desktop (engine, game, the app's headless part) over the browser backends: the SDL
# window and GL renderers on WebGL 2, the mixer on Web Audio, and src/platform/web. The
# C libraries come from scripts/web-deps.sh (Debian source packages built for wasm)
# under CATARENA_WEB_PREFIX; header-only ones from Debian. Libraries are linked by
# file, never with -lSDL2 and friends: emcc turns those into its downloading ports.
set(CATARENA_WEB_PREFIX "" CACHE PATH "Prefix of the wasm libraries (scripts/web-deps.sh prints it)")
if(NOT EXISTS "${CATARENA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "Web: no wasm libraries in '${CATARENA_WEB_PREFIX}'; run scripts/web-deps.sh")
endif()
set(_web_lib "${CATARENA_WEB_PREFIX}/lib")
set(_web_inc "${CATARENA_WEB_PREFIX}/include")

set(CATARENA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wno-deprecated-volatile
  -Wno-deprecated-experimental-coroutine # libc++ 14 has only <experimental/coroutine>
  -Wno-dollar-in-identifier-extension) # EM_ASM names its arguments $0, $1
if(CATARENA_WERROR)
  list(APPEND CATARENA_WARNINGS -Werror)
endif()

include(cmake/Flags.cmake)

set(CATARENA_DEFINITIONS
  CATARENA_VERSION="${PROJECT_VERSION}"
  CATARENA_PACKAGE_ID="${CATARENA_PACKAGE_ID}"
  CATARENA_STORE_ID="${CATARENA_STORE_ID}"
  SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY
  GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

# The layers, as on the desktop (CMakeLists.txt), from the same folders.
file(GLOB _engine_sources CONFIGURE_DEPENDS src/platform/*.cpp src/platform/headless/*.cpp)
list(FILTER _engine_sources EXCLUDE REGEX ".*/src/platform/(video_decoder|desktop_video)\\.cpp$")
# The browser's backends: SDL's window, input, fonts, images and mixer, the GL
# renderers, and the web services; not the desktop's data folder, device or notifier.
file(GLOB _web_backend_sources CONFIGURE_DEPENDS src/platform/sdl/*.cpp src/platform/gl/*.cpp
  src/platform/web/*.cpp)
list(FILTER _web_backend_sources EXCLUDE REGEX ".*/src/platform/sdl/(DataFolder|DesktopDevice|Notifier[A-Za-z]*)\\.cpp$")
set(_game_sources "")
foreach(dir arena camera combatants content hud match promo reengage shop)
  file(GLOB_RECURSE _dir_sources CONFIGURE_DEPENDS src/${dir}/*.cpp)
  list(APPEND _game_sources ${_dir_sources})
endforeach()
file(GLOB _sim_sources CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER _sim_sources EXCLUDE REGEX
  ".*/src/app/(main|sim_main|web_main|Session|WindowRunner|ScreenshotFile|WebRunner|WebSession)\\.cpp$")

set(_system_includes ${_web_inc} ${_web_inc}/bullet ${_web_inc}/recastnavigation)
add_library(catarena_engine STATIC ${_engine_sources})
target_include_directories(catarena_engine PUBLIC src ${_web_inc})
target_include_directories(catarena_engine SYSTEM PRIVATE ${_system_includes})
target_compile_definitions(catarena_engine PUBLIC ${CATARENA_DEFINITIONS})
add_library(catarena_web STATIC ${_web_backend_sources})
target_include_directories(catarena_web SYSTEM PRIVATE ${_web_inc}/SDL2 ${_web_inc}/freetype2)
target_link_libraries(catarena_web PUBLIC catarena_engine)
add_library(catarena_game STATIC ${_game_sources})
target_link_libraries(catarena_game PUBLIC catarena_engine)
add_library(catarena_sim STATIC ${_sim_sources})
target_link_libraries(catarena_sim PUBLIC catarena_game)
foreach(layer catarena_engine catarena_web catarena_game catarena_sim)
  target_compile_options(${layer} PRIVATE ${CATARENA_WARNINGS})
endforeach()
add_dependencies(catarena_game catarena_flags)

set(_engine_libs ${_web_lib}/libBulletDynamics.a ${_web_lib}/libBulletCollision.a ${_web_lib}/libLinearMath.a
  ${_web_lib}/libDetour.a ${_web_lib}/libRecast.a ${_web_lib}/libsqlite3.a)
set(_web_libs ${_web_lib}/libSDL2_ttf.a ${_web_lib}/libfreetype.a ${_web_lib}/libSDL2_mixer.a
  ${_web_lib}/libSDL2_image.a ${_web_lib}/libSDL2.a)
set(_link -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=ccall,cwrap)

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
add_executable(catarena src/app/web_main.cpp src/app/WebRunner.cpp src/app/WebSession.cpp)
target_include_directories(catarena SYSTEM PRIVATE ${_web_inc}/SDL2)
target_compile_options(catarena PRIVATE ${CATARENA_WARNINGS})
target_link_libraries(catarena PRIVATE catarena_sim catarena_web ${_web_libs} ${_engine_libs})
target_link_options(catarena PRIVATE ${_link} -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sEXPORTED_FUNCTIONS=_main -lidbfs.js ${_preload}
  # index.html mounts the data folder on IndexedDB before main and holds the start until it
  # is read back (web/index.html, the platform block).
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,addRunDependency,removeRunDependency
  # What SDL's Web Audio backend needs from emscripten's JavaScript (see the file).
  --js-library ${CMAKE_SOURCE_DIR}/src/platform/web/sdl_audio_library.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=catarena_sdl_audio_deps)
set_target_properties(catarena PROPERTIES SUFFIX ".js")
add_custom_command(TARGET catarena POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_BINARY_DIR}/index.html")

# The headless simulator for node, on the engine and the game alone (no SDL, no GL),
# as catarena-sim is on the desktop: one file with the wasm inside (node 20's fetch
# cannot load a .wasm by path), the host's files through NODERAWFS.
add_executable(catarena-sim src/app/sim_main.cpp)
target_compile_options(catarena-sim PRIVATE ${CATARENA_WARNINGS})
target_link_libraries(catarena-sim PRIVATE catarena_sim ${_engine_libs})
target_link_options(catarena-sim PRIVATE ${_link} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
  -sEXIT_RUNTIME=1)
set_target_properties(catarena-sim PROPERTIES SUFFIX ".js")
