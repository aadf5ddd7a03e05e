# Reads every #include under a source tree and fails when one crosses the layers
# (run by CTest as layers.includes; cmake -DCATARENA_SOURCE_DIR=<src> -P CheckLayers.cmake).
#
#   engine   platform/*, platform/headless/: the engine and its headless backends. Includes
#            only the engine, the C++ library and the libraries it is built on (Bullet,
#            Recast/Detour, SQLite, spdlog, glm, nlohmann-json) and the POSIX file calls
#            every target has (Linux, Android, emscripten), which the data folder needs to
#            refuse links: no SDL, GL, FFmpeg, notifier, POSIX process or desktop headers.
#   backend  the platform backends: platform/sdl/ and platform/gl/ (desktop and browser),
#            platform/desktop/, platform/web/: the engine and the backends, any system
#            library.
#   game     the behaviour folders and content/: the engine and the game; of the
#            libraries only what the engine's headers show (glm, spdlog, nlohmann-json).
#   app      app/: anything.
if(NOT CATARENA_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: set CATARENA_SOURCE_DIR to the source tree (src/)")
endif()

set(_game_dirs arena camera combatants content hud match promo reengage shop)

# Layer of a path relative to src/ ("" when it is in none).
function(catarena_layer_of path out)
  set(layer "")
  if(path MATCHES "^app/")
    set(layer app)
  elseif(path MATCHES "^platform/(sdl|gl|web|desktop)/")
    set(layer backend)
  elseif(path MATCHES "^platform/")
    set(layer engine)
  else()
    foreach(dir IN LISTS _game_dirs)
      if(path MATCHES "^${dir}/")
        set(layer game)
      endif()
    endforeach()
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
  if(from STREQUAL "" OR from STREQUAL "app")
    continue()
  endif()
  file(STRINGS "${CATARENA_SOURCE_DIR}/${file}" _lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS _lines)
    math(EXPR _checked "${_checked} + 1")
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      catarena_layer_of("${target}" to)
      set(ok FALSE)
      if(to STREQUAL "engine")
        set(ok TRUE)
      elseif(to STREQUAL from)
        set(ok TRUE)
      endif()
      if(NOT ok)
        if(to STREQUAL "")
          set(to "outside src/")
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
