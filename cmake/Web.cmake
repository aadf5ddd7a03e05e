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

# Our own code is optimised across files at the link: the game's many small calls
# between layers (transforms, behaviours, physics glue) inline as they would in one file.
set(CATARENA_WEB_LTO -flto)

set(CATARENA_DEFINITIONS
  CATARENA_VERSION="${PROJECT_VERSION}"
  CATARENA_PACKAGE_ID="${CATARENA_PACKAGE_ID}"
  CATARENA_STORE_ID="${CATARENA_STORE_ID}"
  SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY
  GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

# The layers, as on the desktop (CMakeLists.txt), from the same folders (cmake/Layers.cmake).
include(cmake/Layers.cmake)
include(cmake/FontChain.cmake)
include(cmake/IncludeRoots.cmake)
set(_src ${PROJECT_SOURCE_DIR}/src)
catarena_sources(_engine_sources ${_src} DIRS ${CATARENA_ENGINE_DIRS})
# The browser's backends: SDL's window, input, fonts, images and mixer, the GL
# renderers, and the web services; not the desktop's (desktop/). The node simulator's
# navigation builder is that program's alone.
catarena_sources(_web_backend_sources ${_src} DIRS ${CATARENA_SHARED_BACKEND_DIRS} ${CATARENA_WEB_BACKEND_DIRS})
catarena_sources(_game_sources ${_src} RECURSE DIRS ${CATARENA_GAME_DIRS})
catarena_sources(_sim_sources ${_src} DIRS ${CATARENA_SIM_DIRS})

set(_system_includes ${_web_inc} ${_web_inc}/bullet ${_web_inc}/recastnavigation)
add_library(catarena_engine STATIC ${_engine_sources})
target_include_directories(catarena_engine PUBLIC ${CATARENA_ROOT_engine} ${_web_inc})
target_include_directories(catarena_engine SYSTEM PRIVATE ${_system_includes})
target_compile_definitions(catarena_engine PUBLIC ${CATARENA_DEFINITIONS})
add_library(catarena_web STATIC ${_web_backend_sources})
target_include_directories(catarena_web PUBLIC ${CATARENA_ROOT_backends} ${CATARENA_ROOT_web}
  PRIVATE ${CATARENA_GENERATED_INCLUDE}) # the font chain
target_include_directories(catarena_web SYSTEM PRIVATE ${_web_inc}/SDL2 ${_web_inc}/freetype2 ${_web_inc}/harfbuzz
  ${_web_inc}/fribidi)
target_link_libraries(catarena_web PUBLIC catarena_engine)
add_library(catarena_game STATIC ${_game_sources})
target_include_directories(catarena_game PUBLIC ${CATARENA_ROOT_game})
target_link_libraries(catarena_game PUBLIC catarena_engine)
include(${CMAKE_SOURCE_DIR}/cmake/ArtKey.cmake)
catarena_art_key(catarena_game)
add_library(catarena_sim STATIC ${_sim_sources})
target_include_directories(catarena_sim PUBLIC ${CATARENA_ROOT_sim})
target_link_libraries(catarena_sim PUBLIC catarena_game)
foreach(layer catarena_engine catarena_web catarena_game catarena_sim)
  target_compile_options(${layer} PRIVATE ${CATARENA_WARNINGS} ${CATARENA_WEB_LTO})
endforeach()
add_dependencies(catarena_game catarena_flags)

set(_engine_libs ${_web_lib}/libBulletDynamics.a ${_web_lib}/libBulletCollision.a ${_web_lib}/libLinearMath.a
  ${_web_lib}/libDetour.a ${_web_lib}/libRecast.a ${_web_lib}/libsqlite3.a)
# The page's own HarfBuzz (scripts/web-deps.sh, build_harfbuzzpage): the parts its text uses.
if(NOT EXISTS "${_web_lib}/libharfbuzz-page.a")
  message(FATAL_ERROR "Web: no libharfbuzz-page.a in '${_web_lib}'; run scripts/web-deps.sh")
endif()
set(_web_libs ${_web_lib}/libharfbuzz-page.a ${_web_lib}/libfribidi.a ${_web_lib}/libfreetype.a ${_web_lib}/libSDL2_mixer.a
  ${_web_lib}/libSDL2_image.a ${_web_lib}/libSDL2.a)
set(_link ${CATARENA_WEB_LTO} -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=ccall,cwrap)

# The page lives in a folder of its own, build/web/site: only what the page loads
# (index.html, catarena.js/.wasm/.data, the fonts, the manifest, its icons, the service
# worker) with their pre-compressed copies, so serving that folder serves nothing else
# of the build (scripts/serve-web.py).
set(CATARENA_SITE "${CMAKE_BINARY_DIR}/site")
file(MAKE_DIRECTORY "${CATARENA_SITE}/icons")

# Build-time tools: fontTools (Debian's fonttools) lives in the system's Python.
find_program(CATARENA_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT CATARENA_SYSTEM_PYTHON)
  find_program(CATARENA_SYSTEM_PYTHON python3 REQUIRED)
endif()
execute_process(COMMAND ${CATARENA_SYSTEM_PYTHON} -c "import fontTools" RESULT_VARIABLE _no_fonttools
  OUTPUT_QUIET ERROR_QUIET)
if(_no_fonttools)
  message(FATAL_ERROR "Web: ${CATARENA_SYSTEM_PYTHON} has no fontTools (scripts/install-deps.sh web installs fonttools)")
endif()

# Fonts: the UI's font chain, as src/platform/sdl/font_chain.txt names it (read by
# cmake/FontChain.cmake). The first frame
# gets the UI font alone, subset to the game's own texts and Latin (catarena.data, at
# the font's own path); every font of the chain is a file of its own in site/fonts/,
# which the page fetches when the game lacks a character it has (fonts.json lists them;
# platform/web/PageFonts.h). tools/web/fonts.py does both.
set(_chain_source "${CATARENA_FONT_CHAIN_FILE}")
set(_fonts ${CATARENA_FONT_REGULAR} ${CATARENA_FONT_BOLD})
list(REMOVE_ITEM _fonts "-")
list(REMOVE_DUPLICATES _fonts)
list(GET CATARENA_FONT_REGULAR 0 _ui_font)
list(GET CATARENA_FONT_BOLD 0 _ui_bold)
set(_ui_fonts_dir "${CMAKE_BINARY_DIR}/ui-fonts")
set(_ui_font_outputs "")
set(_preload "SHELL:--preload-file ${CMAKE_BINARY_DIR}/assets@/assets")
foreach(_font IN ITEMS ${_ui_font} ${_ui_bold})
  get_filename_component(_name "${_font}" NAME)
  list(APPEND _ui_font_outputs "${_ui_fonts_dir}/${_name}")
  # SHELL: keeps CMake from folding the repeated flag into one.
  list(APPEND _preload "SHELL:--preload-file ${_ui_fonts_dir}/${_name}@${_font}")
endforeach()
set(_site_fonts "")
foreach(_font IN LISTS _fonts)
  get_filename_component(_name "${_font}" NAME)
  list(APPEND _site_fonts "${CATARENA_SITE}/fonts/${_name}")
endforeach()
file(GLOB_RECURSE _ui_text_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${_ui_font_outputs} "${CATARENA_SITE}/fonts.json" ${_site_fonts}
  COMMAND ${CATARENA_SYSTEM_PYTHON} "${CMAKE_SOURCE_DIR}/tools/web/fonts.py" --chain ${_chain_source}
    --texts "${CMAKE_SOURCE_DIR}/src" --ui-out "${_ui_fonts_dir}" --site "${CATARENA_SITE}"
  DEPENDS ${_fonts} ${_chain_source} ${_ui_text_sources} "${CMAKE_SOURCE_DIR}/tools/web/fonts.py"
  COMMENT "Page fonts: the UI font subset, the chain's files (fontTools)" VERBATIM)
add_custom_target(catarena_page_fonts DEPENDS ${_ui_font_outputs} "${CATARENA_SITE}/fonts.json")

catarena_sources(_page_sources ${_src} DIRS ${CATARENA_WINDOW_APP_DIRS} ${CATARENA_WEB_APP_DIRS})
add_executable(catarena src/app/web/web_main.cpp ${_page_sources})
target_include_directories(catarena PRIVATE ${CATARENA_ROOT_window} ${CATARENA_ROOT_web_app})
target_include_directories(catarena SYSTEM PRIVATE ${_web_inc}/SDL2)
target_compile_options(catarena PRIVATE ${CATARENA_WARNINGS} ${CATARENA_WEB_LTO})
target_link_libraries(catarena PRIVATE catarena_sim catarena_web ${_web_libs} ${_engine_libs})
target_link_options(catarena PRIVATE ${_link} -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # The renderers use WebGL 2 alone: enabling every extension the browser has, as the
  # context is made by default, cost 50-100 ms of the page's thread in one task. The one
  # extension used (KHR_parallel_shader_compile) is asked for by name (GlResources).
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sEXPORTED_FUNCTIONS=_main -lidbfs.js ${_preload}
  # The loader (index.html) writes the other scripts' fonts into the file system.
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS
  # The page's platform: the saved game (its tab lock, the data folder on IndexedDB) and
  # back, online state, audio resume, links (src/platform/web/PagePlatform.h declares what
  # the game calls of them). SHELL: keeps CMake from folding the --js-library flags into one.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/page_storage.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/page_platform.js"
  # What SDL's Web Audio backend needs from emscripten's JavaScript (see the file).
  # (SHELL: keeps CMake from folding the repeated --js-library into one.)
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/sdl_audio_library.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=catarena_sdl_audio_deps
  # The page's text input over the name field (src/platform/web/PageTextInput.h).
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/text_input_library.js"
  # The phone's screen: pixel ratio cap, full screen, safe area, wake lock (PageScreen.h).
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/screen_library.js"
  # The page's half of platform/web/PageFonts.h.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/page_fonts.js")
set_property(TARGET catarena APPEND PROPERTY LINK_DEPENDS ${_ui_font_outputs}
  ${CMAKE_SOURCE_DIR}/src/platform/web/page_storage.js ${CMAKE_SOURCE_DIR}/src/platform/web/page_platform.js
  ${CMAKE_SOURCE_DIR}/src/platform/web/text_input_library.js ${CMAKE_SOURCE_DIR}/src/platform/web/screen_library.js
  ${CMAKE_SOURCE_DIR}/src/platform/web/page_fonts.js ${CMAKE_SOURCE_DIR}/src/platform/web/sdl_audio_library.js)
add_dependencies(catarena catarena_page_fonts)
set_target_properties(catarena PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CATARENA_SITE}")

# The icons of the installed page (the manifest's, the favicon): painted by the desktop's
# icon tool, tools/catarena_icon.cpp, with the game's own art code, built here for node
# like the simulator (a machine that builds only the page has no desktop build).
add_executable(catarena_icon tools/catarena_icon.cpp)
set_target_properties(catarena_icon PROPERTIES OUTPUT_NAME catarena-icon SUFFIX ".js")
target_include_directories(catarena_icon SYSTEM PRIVATE ${_web_inc}/SDL2)
target_compile_options(catarena_icon PRIVATE ${CATARENA_WARNINGS} ${CATARENA_WEB_LTO})
target_link_libraries(catarena_icon PRIVATE catarena_game ${_web_lib}/libSDL2_image.a ${_web_lib}/libSDL2.a
  ${_engine_libs})
target_link_options(catarena_icon PRIVATE ${_link} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
# Node itself: the toolchain's emulator line carries a flag node 20 no longer takes.
find_program(CATARENA_NODE NAMES node nodejs REQUIRED)
set(_icon_sizes 16 32 48 180 192 512)
set(_icon_paint "${CMAKE_BINARY_DIR}/page-icons")
set(_icon_outputs "")
set(_icon_copies "")
foreach(_size IN LISTS _icon_sizes)
  list(APPEND _icon_outputs "${CATARENA_SITE}/icons/catarena-${_size}.png")
  list(APPEND _icon_copies COMMAND ${CMAKE_COMMAND} -E copy "${_icon_paint}/${_size}x${_size}/apps/catarena.png"
    "${CATARENA_SITE}/icons/catarena-${_size}.png")
endforeach()
add_custom_command(OUTPUT ${_icon_outputs} "${CATARENA_SITE}/favicon.ico"
  COMMAND ${CATARENA_NODE} $<TARGET_FILE:catarena_icon> "${_icon_paint}" ${_icon_sizes}
  ${_icon_copies}
  COMMAND ${CATARENA_SYSTEM_PYTHON} "${CMAKE_SOURCE_DIR}/tools/web/favicon.py" "${CATARENA_SITE}/favicon.ico"
    "${CATARENA_SITE}/icons/catarena-16.png" "${CATARENA_SITE}/icons/catarena-32.png"
    "${CATARENA_SITE}/icons/catarena-48.png"
  DEPENDS catarena_icon "${CMAKE_SOURCE_DIR}/tools/web/favicon.py"
  COMMENT "Page icons (catarena-icon in node)" VERBATIM)
add_custom_command(OUTPUT "${CATARENA_SITE}/manifest.webmanifest"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" "${CATARENA_SITE}/manifest.webmanifest"
  DEPENDS "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" VERBATIM)

# Last: the loader and the service worker, stamped with the sizes and hashes of what the
# build put in the site, and every file's brotli and gzip copies (tools/web/site.py; it
# runs at every build and only compresses files that changed).
add_custom_target(catarena_site ALL
  COMMAND ${CATARENA_SYSTEM_PYTHON} "${CMAKE_SOURCE_DIR}/tools/web/site.py" --index "${CMAKE_SOURCE_DIR}/web/index.html"
    --sw "${CMAKE_SOURCE_DIR}/web/sw.js" "${CATARENA_SITE}"
  DEPENDS catarena ${_icon_outputs} "${CATARENA_SITE}/favicon.ico" "${CATARENA_SITE}/manifest.webmanifest"
    "${CATARENA_SITE}/fonts.json"
  COMMENT "Page site: stamps and compressed copies" VERBATIM)

# The headless simulator for node, on the engine and the game alone (no SDL, no GL),
# as catarena-sim is on the desktop: one file with the wasm inside (node 20's fetch
# cannot load a .wasm by path), the host's files through NODERAWFS.
# Navigation meshes build on a worker thread running a second instance of the same file
# (src/platform/web/NodeNavBuilder.h).
add_executable(catarena-sim src/app/web/node_sim_main.cpp src/platform/web/NodeNavBuilder.cpp)
target_include_directories(catarena-sim PRIVATE ${CATARENA_ROOT_web} ${CATARENA_ROOT_web_app})
target_compile_options(catarena-sim PRIVATE ${CATARENA_WARNINGS} ${CATARENA_WEB_LTO})
target_link_libraries(catarena-sim PRIVATE catarena_sim ${_engine_libs})
target_link_options(catarena-sim PRIVATE ${_link} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
  -sEXIT_RUNTIME=1
  # Binaryen inlines every function that has one caller, whatever its size (noinline or
  # not), and V8 optimises a hot function whole: a giant made of one-off setup (a scene's
  # build, Recast's pipeline) costs far more to optimise than it ever runs. Capped here.
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=200
  --js-library ${CMAKE_SOURCE_DIR}/src/platform/web/node_nav_builder.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/platform/web/node_nav_builder_pre.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/platform/web/node_sim_pre.js")
set_property(TARGET catarena-sim APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/platform/web/node_nav_builder.js ${CMAKE_SOURCE_DIR}/src/platform/web/node_nav_builder_pre.js
  ${CMAKE_SOURCE_DIR}/src/platform/web/node_sim_pre.js)
set_target_properties(catarena-sim PROPERTIES SUFFIX ".js")

# A promo test set for the page's ?promo-test=1 (index.html: --data-dir /promo-test): a
# data folder whose promo configuration shows, at every match end, a three-second video
# of colour bars with a white square moving left to right along the bottom, made here
# with ffmpeg (H.264 in MP4, which Debian's chromium plays).
find_program(CATARENA_FFMPEG ffmpeg)
if(CATARENA_FFMPEG)
  set(_promo_test "${CMAKE_BINARY_DIR}/promo-test")
  set(_promo_test_video "${_promo_test}/Video/com.catarena.promotest_v1.mp4")
  file(WRITE "${_promo_test}/promo.json" [=[{"enable_suggest": "true", "app_default": -1, "max_frequency": 0, "frequency": 0,
 "app_detail": [{"app_title": "Promo test", "app_des": "Colour bars", "url_video": "",
   "video_name": "com.catarena.promotest_v1", "app_id_android": "com.catarena.promotest", "app_id_ios": ""}]}
]=])
  add_custom_command(OUTPUT "${_promo_test_video}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_promo_test}/Video"
    COMMAND ${CATARENA_FFMPEG} -nostdin -hide_banner -loglevel error -y
      -f lavfi -i smptebars=size=320x180:rate=30 -f lavfi -i color=c=white:size=40x40:rate=30
      -filter_complex [0][1]overlay=x=t*90:y=130:shortest=1 -t 3
      -c:v libx264 -pix_fmt yuv420p -profile:v baseline -movflags +faststart
      -fflags +bitexact -flags:v +bitexact "${_promo_test_video}"
    COMMENT "Promo test video (ffmpeg)" VERBATIM)
  add_custom_target(catarena_promo_test DEPENDS "${_promo_test_video}")
  add_dependencies(catarena catarena_promo_test)
  target_link_options(catarena PRIVATE "SHELL:--preload-file ${_promo_test}@/promo-test")
  set_property(TARGET catarena APPEND PROPERTY LINK_DEPENDS "${_promo_test_video}")
else()
  message(WARNING "Web: no ffmpeg; the page has no promo test video (?promo-test=1)")
endif()
