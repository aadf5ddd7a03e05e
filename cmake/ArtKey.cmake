# The generated art's cache key: a hash of the code that paints it (src/content/art/,
# the maths it uses) and of the compiler and flags that built it, so a changed painter
# never reads back an old picture. catarena_art_key(TARGET) gives TARGET the header
# "content/art/ArtKey.h", remade whenever one of those files changes.
function(catarena_art_key target)
  set(_dir ${CMAKE_BINARY_DIR}/generated)
  set(_header ${_dir}/content/art/ArtKey.h)
  file(GLOB _inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/content/art/*.cpp
    ${CMAKE_SOURCE_DIR}/src/content/art/*.h ${CMAKE_SOURCE_DIR}/src/platform/maths.h)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _type)
  set(_compiler "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_type}}")
  string(REPLACE ";" "|" _list "${_inputs}")
  add_custom_command(OUTPUT ${_header}
    COMMAND ${CMAKE_COMMAND} "-DOUT=${_header}" "-DINPUTS=${_list}" "-DCOMPILER=${_compiler}"
      -P ${CMAKE_SOURCE_DIR}/cmake/ArtKeyHeader.cmake
    DEPENDS ${_inputs} ${CMAKE_SOURCE_DIR}/cmake/ArtKeyHeader.cmake
    COMMENT "Hashing the art code for the art cache's key" VERBATIM)
  target_sources(${target} PRIVATE ${_header})
  target_include_directories(${target} PRIVATE ${_dir})
endfunction()
