# The UI's font chain as both builds read it, from src/platform/sdl/font_chain.txt:
#   CATARENA_FONT_CHAIN_FILE  that file
#   CATARENA_FONT_REGULAR     the regular faces, in fallback order
#   CATARENA_FONT_BOLD        the bold faces beside them ("-": the regular face serves)
# and the table UiFontChain() returns, written as platform/sdl/FontChainTable.h under
# CATARENA_GENERATED_INCLUDE (the sdl backend's sources see that folder).
set(CATARENA_FONT_CHAIN_FILE ${PROJECT_SOURCE_DIR}/src/platform/sdl/font_chain.txt)
set(CATARENA_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/include/generated)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CATARENA_FONT_CHAIN_FILE})

file(STRINGS ${CATARENA_FONT_CHAIN_FILE} _font_lines REGEX "^[^#]")
set(CATARENA_FONT_REGULAR "")
set(CATARENA_FONT_BOLD "")
set(_font_table "")
foreach(_line IN LISTS _font_lines)
  if(NOT _line MATCHES "^(/[^ \t]+)[ \t]+(/[^ \t]+|-)[ \t]*$")
    message(FATAL_ERROR "${CATARENA_FONT_CHAIN_FILE}: '${_line}' is not 'REGULAR BOLD' (full paths, or - for no bold)")
  endif()
  list(APPEND CATARENA_FONT_REGULAR "${CMAKE_MATCH_1}")
  list(APPEND CATARENA_FONT_BOLD "${CMAKE_MATCH_2}")
  if(CMAKE_MATCH_2 STREQUAL "-")
    string(APPEND _font_table "    {\"${CMAKE_MATCH_1}\", nullptr},\n")
  else()
    string(APPEND _font_table "    {\"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"},\n")
  endif()
endforeach()
if(NOT CATARENA_FONT_REGULAR)
  message(FATAL_ERROR "${CATARENA_FONT_CHAIN_FILE}: no fonts")
endif()
file(CONFIGURE OUTPUT ${CATARENA_GENERATED_INCLUDE}/platform/sdl/FontChainTable.h
  CONTENT "#pragma once\n// Made by cmake/FontChain.cmake from src/platform/sdl/font_chain.txt.\n#include \"platform/sdl/FontFiles.h\"\n\nnamespace sdl {\ninline constexpr FontFile kFontChainTable[] = {\n@_font_table@};\n} // namespace sdl\n"
  @ONLY)
