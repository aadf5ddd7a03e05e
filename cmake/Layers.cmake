# The layers and the folders of src/ that hold them, written once: CMakeLists.txt and
# cmake/Web.cmake build them, cmake/CheckLayers.cmake checks their includes, and
# cmake/IncludeRoots.cmake gives each its own include root. Script mode (cmake -P) reads
# it too, so it only sets variables and defines functions.
#
#   engine        platform/, platform/headless/: scenes, physics, navigation, store, audio
#                 books, video player, the headless services (platform.h lists the seams)
#   backends      platform/sdl/ and platform/gl/ (window, input, text, images, mixer, GL
#                 renderers: desktop and browser), platform/desktop/ (desktop only),
#                 platform/web/ (browser only)
#   game          the behaviour folders and content/, on the engine only
#   sim           app/: the headless runner (command line, sim and match runners, autopilot)
#   front ends    app/window/ (the start both windows share), app/desktop/, app/web/

set(CATARENA_ENGINE_DIRS platform platform/headless)
set(CATARENA_SHARED_BACKEND_DIRS platform/sdl platform/gl)
set(CATARENA_DESKTOP_BACKEND_DIRS platform/desktop)
set(CATARENA_WEB_BACKEND_DIRS platform/web)
set(CATARENA_BACKEND_DIRS ${CATARENA_SHARED_BACKEND_DIRS} ${CATARENA_DESKTOP_BACKEND_DIRS}
  ${CATARENA_WEB_BACKEND_DIRS})
# Each with its subfolders (content/art).
set(CATARENA_GAME_DIRS arena camera combatants content hud match promo reengage shop)
set(CATARENA_SIM_DIRS app)
set(CATARENA_WINDOW_APP_DIRS app/window)
set(CATARENA_DESKTOP_APP_DIRS app/desktop)
set(CATARENA_WEB_APP_DIRS app/web)
set(CATARENA_APP_DIRS ${CATARENA_SIM_DIRS} ${CATARENA_WINDOW_APP_DIRS} ${CATARENA_DESKTOP_APP_DIRS}
  ${CATARENA_WEB_APP_DIRS})

# Files of those folders that are not a layer's library: the programs' mains, and the
# node simulator's navigation builder (the node program's alone).
set(CATARENA_PROGRAM_SOURCES app/sim_main.cpp app/desktop/main.cpp app/web/web_main.cpp app/web/node_sim_main.cpp
  platform/web/NodeNavBuilder.cpp)

# The .cpp files directly in `dirs` under `root` (src/), without the programs' files;
# RECURSE: with their subfolders.
function(catarena_sources out root)
  cmake_parse_arguments(PARSE_ARGV 2 arg "RECURSE" "" "DIRS")
  set(found "")
  foreach(dir IN LISTS arg_DIRS)
    if(arg_RECURSE)
      file(GLOB_RECURSE files CONFIGURE_DEPENDS "${root}/${dir}/*.cpp")
    else()
      file(GLOB files CONFIGURE_DEPENDS "${root}/${dir}/*.cpp")
    endif()
    list(APPEND found ${files})
  endforeach()
  foreach(program IN LISTS CATARENA_PROGRAM_SOURCES)
    list(REMOVE_ITEM found "${root}/${program}")
  endforeach()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
