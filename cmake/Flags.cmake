# Flag images for the name labels: <build>/assets/flags/<code>.png for every code of
# the configured set (src/content/FlagSet.cpp, between its flag-set markers).
#
# Preferred source: the MIT-licensed flag-icons SVGs that scripts/install-deps.sh puts
# into the user's cache with npm, rasterised by rsvg-convert at CATARENA_FLAG_SIZE.
# Without them (or without rsvg-convert) the 16x11 PNGs of Debian's famfamfam-flag-png
# are copied instead. Nothing is ever copied into the source tree.

set(CATARENA_FLAG_SIZE "64x48" CACHE STRING "Width x height of the rasterised flags (4:3)")
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_catarena_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(_catarena_cache "$ENV{HOME}/.cache")
endif()
set(CATARENA_FLAG_ICONS_DIR "${_catarena_cache}/catarena/npm/node_modules/flag-icons"
    CACHE PATH "flag-icons package (npm) whose flags/4x3/*.svg are rasterised")
set(CATARENA_FAMFAMFAM_DIR "/usr/share/flags/countries/16x11"
    CACHE PATH "famfamfam-flag-png images used when flag-icons is missing")

set(_flag_set_file "${CMAKE_CURRENT_SOURCE_DIR}/src/content/FlagSet.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_flag_set_file}")
file(READ "${_flag_set_file}" _flag_set_text)
string(REGEX MATCH "flag-set-begin(.*)flag-set-end" _flag_block "${_flag_set_text}")
string(REGEX REPLACE "//[^\n]*" "" _flag_block "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\"[a-z][a-z]\"" _flag_quoted "${_flag_block}")
set(CATARENA_FLAG_CODES "")
foreach(_q IN LISTS _flag_quoted)
  string(REPLACE "\"" "" _c "${_q}")
  list(APPEND CATARENA_FLAG_CODES "${_c}")
endforeach()
list(REMOVE_DUPLICATES CATARENA_FLAG_CODES)
list(LENGTH CATARENA_FLAG_CODES _flag_count)
if(_flag_count EQUAL 0)
  message(FATAL_ERROR "Flags: no country codes found in ${_flag_set_file}")
endif()

find_program(RSVG_CONVERT rsvg-convert)
string(REPLACE "x" ";" _flag_wh "${CATARENA_FLAG_SIZE}")
list(GET _flag_wh 0 _flag_w)
list(GET _flag_wh 1 _flag_h)

set(_flag_dir "${CMAKE_BINARY_DIR}/assets/flags")
if(RSVG_CONVERT AND EXISTS "${CATARENA_FLAG_ICONS_DIR}/flags/4x3")
  set(CATARENA_FLAG_SOURCE "flag-icons ${CATARENA_FLAG_SIZE}")
else()
  set(CATARENA_FLAG_SOURCE "famfamfam 16x11")
  message(WARNING "Flags: flag-icons or rsvg-convert missing (run scripts/install-deps.sh); "
                  "using the small famfamfam flags")
endif()
message(STATUS "Flags: ${_flag_count} flags from ${CATARENA_FLAG_SOURCE}")

set(_flag_outputs "")
# Which images came from which set, for the package's copyright file (cmake/Install.cmake).
set(CATARENA_FLAGS_FROM_FLAG_ICONS "")
set(CATARENA_FLAGS_FROM_FAMFAMFAM "")
foreach(_code IN LISTS CATARENA_FLAG_CODES)
  set(_out "${_flag_dir}/${_code}.png")
  if(CATARENA_FLAG_SOURCE MATCHES "^flag-icons")
    set(_svg "${CATARENA_FLAG_ICONS_DIR}/flags/4x3/${_code}.svg")
    if(EXISTS "${_svg}")
      add_custom_command(OUTPUT "${_out}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${_flag_dir}"
        COMMAND ${RSVG_CONVERT} -w ${_flag_w} -h ${_flag_h} -o "${_out}" "${_svg}"
        DEPENDS "${_svg}" VERBATIM)
      list(APPEND _flag_outputs "${_out}")
      list(APPEND CATARENA_FLAGS_FROM_FLAG_ICONS "${_code}")
      continue()
    endif()
  endif()
  set(_png "${CATARENA_FAMFAMFAM_DIR}/${_code}.png")
  if(EXISTS "${_png}")
    add_custom_command(OUTPUT "${_out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${_flag_dir}"
      COMMAND ${CMAKE_COMMAND} -E copy "${_png}" "${_out}"
      DEPENDS "${_png}" VERBATIM)
    list(APPEND _flag_outputs "${_out}")
    list(APPEND CATARENA_FLAGS_FROM_FAMFAMFAM "${_code}")
  else()
    message(WARNING "Flags: no image for '${_code}'")
  endif()
endforeach()

add_custom_target(catarena_flags ALL DEPENDS ${_flag_outputs})
# The game and its tests read the flags at run time: build them with the library.
cmake_language(DEFER CALL add_dependencies catarena_game catarena_flags)
