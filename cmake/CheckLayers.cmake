# Reads every #include under a source tree and fails when one crosses the layers
# (run by CTest as layers.includes; cmake -DCATARENA_SOURCE_DIR=<src> -P CheckLayers.cmake).
# The compiler refuses most crossings already (each layer has its own include root,
# cmake/IncludeRoots.cmake); this reads what a root cannot hold back: a quote include
# found through the including file's own folder ("sdl/GameWindow.h" from platform/),
# and the system headers each layer may use. The folders are cmake/Layers.cmake's.
#
#   engine   the engine and its headless backends. Includes only the engine, the C++
#            library and the libraries it is built on (Bullet, Recast/Detour, SQLite,
#            spdlog, glm, nlohmann-json) and the POSIX file calls every target has (Linux,
#            Android, emscripten), which the data folder needs to refuse links: no SDL,
#            GL, FFmpeg, notifier, POSIX process or desktop headers.
#   backend  the platform backends (sdl/, gl/, desktop/, web/): the engine and the
#            backends, any system library.
#   game     the behaviour folders and content/: the engine and the game; of the
#            libraries only what the engine's headers show (glm, spdlog, nlohmann-json).
#   sim      app/, the headless runner: the engine, the game and itself.
#   front    app/window/, app/desktop/, app/web/: anything.
# Every quote include is written from src/ ("platform/engine.h"), never from the
# including file's folder.
if(NOT CATARENA_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: set CATARENA_SOURCE_DIR to the source tree (src/)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# A regex that matches paths in any of `dirs` (not their subfolders unless RECURSE).
function(catarena_dirs_regex out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RECURSE" "" "DIRS")
  list(JOIN arg_DIRS "|" alternatives)
  if(arg_RECURSE)
    set(${out} "^(${alternatives})/" PARENT_SCOPE)
  else()
    set(${out} "^(${alternatives})/[^/]+$" PARENT_SCOPE)
  endif()
endfunction()
catarena_dirs_regex(_engine_regex DIRS ${CATARENA_ENGINE_DIRS})
catarena_dirs_regex(_backend_regex RECURSE DIRS ${CATARENA_BACKEND_DIRS})
catarena_dirs_regex(_game_regex RECURSE DIRS ${CATARENA_GAME_DIRS})
catarena_dirs_regex(_sim_regex DIRS ${CATARENA_SIM_DIRS})
catarena_dirs_regex(_front_regex RECURSE DIRS ${CATARENA_WINDOW_APP_DIRS} ${CATARENA_DESKTOP_APP_DIRS}
  ${CATARENA_WEB_APP_DIRS})

# Layer of a path relative to src/ ("" when it is in none).
function(catarena_layer_of path out)
  set(layer "")
  if(path MATCHES "${_front_regex}")
    set(layer front)
  elseif(path MATCHES "${_sim_regex}")
    set(layer sim)
  elseif(path MATCHES "${_backend_regex}")
    set(layer backend)
  elseif(path MATCHES "${_engine_regex}")
    set(layer engine)
  elseif(path MATCHES "${_game_regex}")
    set(layer game)
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()


# The C++ standard library: names without a dot or a slash (<vector>, <cstdio>).
set(_std_regex "^(experimental/)?[a-z_]+$")
set(_engine_libs_regex "^(glm|nlohmann|spdlog)/|^sqlite3\\.h$|^bt[A-Za-z]+\\.h$|^(BulletCollision|BulletDynamics|LinearMath)/|^(Recast|Detour)[A-Za-z]*\\.h$|^(fcntl|unistd)\\.h$|^sys/stat\\.h$")
set(_game_libs_regex "^(glm|nlohmann|spdlog)/")

file(GLOB_RECURSE _files RELATIVE "${CATARENA_SOURCE_DIR}" "${CATARENA_SOURCE_DIR}/*.h" "${CATARENA_SOURCE_DIR}/*.cpp")
list(SORT _files)
set(_problems "")
set(_checked 0)
foreach(file IN LISTS _files)
  catarena_layer_of("${file}" from)
  if(from STREQUAL "" OR from STREQUAL "front")
    continue()
  endif()
  file(STRINGS "${CATARENA_SOURCE_DIR}/${file}" _lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS _lines)
    math(EXPR _checked "${_checked} + 1")
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      catarena_layer_of("${target}" to)
      set(ok FALSE)
      if(to STREQUAL "engine" OR to STREQUAL from)
        set(ok TRUE)
      elseif(from STREQUAL "sim" AND to STREQUAL "game")
        set(ok TRUE)
      endif()
      if(NOT ok)
        if(to STREQUAL "")
          set(to "no layer: write it from src/")
        endif()
        list(APPEND _problems "${file}: the ${from} includes \"${target}\" (${to})")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "${_std_regex}")
        continue()
      endif()
      if(from STREQUAL "engine" AND NOT header MATCHES "${_engine_libs_regex}")
        list(APPEND _problems "${file}: the engine includes <${header}> (platform code belongs in a backend)")
      elseif(from STREQUAL "game" AND NOT header MATCHES "${_game_libs_regex}")
        list(APPEND _problems "${file}: the game includes <${header}> (go through the engine's headers)")
      endif()
    endif()
  endforeach()
endforeach()

if(_problems)
  list(JOIN _problems "\n  " _text)
  message(FATAL_ERROR "Includes that cross the layers (cmake/CheckLayers.cmake):\n  ${_text}")
endif()
message(STATUS "layers: ${_checked} includes checked, none crosses a layer")
