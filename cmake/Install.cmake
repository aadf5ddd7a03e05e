# Installing catarena like a desktop program, and its Debian package.
#
#   <prefix>/bin/catarena                     /usr/games/catarena when the prefix is /usr
#                                             (Debian's place for games, so the package's)
#   <prefix>/share/catarena/                  the built assets (flags); the game finds
#                                             them from its own path (src/platform/assets.h)
#   <prefix>/share/applications/catarena.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/catarena.png   painted by catarena-icon
#   <prefix>/share/metainfo/catarena.metainfo.xml
#   <prefix>/share/man/man6/catarena.6.gz      written by catarena-manual
#   <prefix>/share/doc/catarena/copyright      desktop/copyright.in, for this build's flags
#   <prefix>/share/doc/catarena/changelog.gz   desktop/changelog.in
#
# `cpack -G DEB` (scripts/package.sh) turns the same layout under /usr into a .deb.
# The fonts are not copied: the package depends on Debian's font packages.
include(GNUInstallDirs)

set(CATARENA_ICON_SIZES 48 64 128 256 512 CACHE STRING "Sizes of the installed desktop icon")
set(CATARENA_HOMEPAGE "https://catarena.com" CACHE STRING "Home page named by the AppStream metadata")
set(CATARENA_SCREENSHOT_URL "${CATARENA_HOMEPAGE}/screenshots"
    CACHE STRING "Where docs/screenshots/*.png are published, for the AppStream metadata")
set(CATARENA_RELEASE_DATE "2026-12-23" CACHE STRING "Release date of this version (YYYY-MM-DD)")

# The icon tool paints with the game's own art code on the CPU and writes PNGs with SDL_image.
add_executable(catarena_icon ${PROJECT_SOURCE_DIR}/tools/catarena_icon.cpp)
set_target_properties(catarena_icon PROPERTIES OUTPUT_NAME catarena-icon)
target_compile_options(catarena_icon PRIVATE ${CATARENA_WARNINGS})
target_link_libraries(catarena_icon PRIVATE catarena_game SDL2::SDL2 PkgConfig::SDLX)

set(_icon_root "${CMAKE_BINARY_DIR}/icons/hicolor")
set(_icon_outputs "")
foreach(_size IN LISTS CATARENA_ICON_SIZES)
  list(APPEND _icon_outputs "${_icon_root}/${_size}x${_size}/apps/catarena.png")
endforeach()
add_custom_command(OUTPUT ${_icon_outputs}
  COMMAND catarena_icon "${_icon_root}" ${CATARENA_ICON_SIZES}
  DEPENDS catarena_icon
  COMMENT "Painting the desktop icon (${CATARENA_ICON_SIZES} px)" VERBATIM)
add_custom_target(catarena_icons ALL DEPENDS ${_icon_outputs})

configure_file(${PROJECT_SOURCE_DIR}/desktop/catarena.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/catarena.metainfo.xml @ONLY)

set(CPACK_PACKAGE_CONTACT "The Catarena developers <dev@catarena.com>")

# The manual page, from the tables `catarena --help` shows (src/app/CommandLineHelp.cpp):
# <build>/catarena.6 to read with `man ./catarena.6`, and its gzip for the install.
add_executable(catarena_manual ${PROJECT_SOURCE_DIR}/tools/catarena_manual.cpp
                               ${PROJECT_SOURCE_DIR}/src/app/CommandLineHelp.cpp)
set_target_properties(catarena_manual PROPERTIES OUTPUT_NAME catarena-manual)
target_include_directories(catarena_manual PRIVATE ${CATARENA_ROOT_sim})
target_compile_options(catarena_manual PRIVATE ${CATARENA_WARNINGS})
# gzip -9n: the most compression and no time stamp, as Debian wants its manuals and changelogs.
set(_gzip sh -c "gzip -9n -c \"$0\" > \"$1.part\" && mv \"$1.part\" \"$1\"")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/catarena.6 ${CMAKE_BINARY_DIR}/doc/catarena.6.gz
  COMMAND sh -c "\"$0\" man \"$1\" \"$2\" > \"$3.part\" && mv \"$3.part\" \"$3\""
          $<TARGET_FILE:catarena_manual> ${PROJECT_VERSION} ${CATARENA_RELEASE_DATE} ${CMAKE_BINARY_DIR}/catarena.6
  COMMAND ${_gzip} ${CMAKE_BINARY_DIR}/catarena.6 ${CMAKE_BINARY_DIR}/doc/catarena.6.gz
  DEPENDS catarena_manual
  COMMENT "Writing the manual page catarena.6" VERBATIM)

# The changelog of a native Debian package, its entry dated by the release date.
execute_process(COMMAND date -u -R -d "${CATARENA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE CATARENA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _date_failed)
if(_date_failed)
  message(FATAL_ERROR "CATARENA_RELEASE_DATE '${CATARENA_RELEASE_DATE}' is no date (YYYY-MM-DD)")
endif()
configure_file(${PROJECT_SOURCE_DIR}/desktop/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${_gzip} ${CMAKE_BINARY_DIR}/doc/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(catarena_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/catarena.6 ${CMAKE_BINARY_DIR}/doc/catarena.6.gz
                                            ${CMAKE_BINARY_DIR}/doc/changelog.gz)

# The copyright file names the flag set the installed flags came from (cmake/Flags.cmake):
# flag-icons, or famfamfam's for each flag flag-icons could not give (listed one by one,
# after the set's paragraph, which they override).
set(CATARENA_COPYRIGHT_FLAGS "")
set(CATARENA_COPYRIGHT_FLAG_LICENSES "")
if(CATARENA_FLAGS_FROM_FLAG_ICONS)
  file(READ "${CATARENA_FLAG_ICONS_DIR}/package.json" _flag_icons_package)
  string(JSON _flag_icons_version ERROR_VARIABLE _no_version GET "${_flag_icons_package}" version)
  string(APPEND CATARENA_COPYRIGHT_FLAGS "\nFiles: usr/share/catarena/flags/*\n"
         "Copyright: 2013 Panayiotis Lipiridis\n"
         "License: Expat\n"
         "Comment: Rasterised at build time from the SVG flags of flag-icons ${_flag_icons_version}.\n")
endif()
if(CATARENA_FLAGS_FROM_FAMFAMFAM)
  if(CATARENA_FLAGS_FROM_FLAG_ICONS)
    set(_files "")
    foreach(_code IN LISTS CATARENA_FLAGS_FROM_FAMFAMFAM)
      string(APPEND _files "\n usr/share/catarena/flags/${_code}.png")
    endforeach()
  else()
    set(_files " usr/share/catarena/flags/*")
  endif()
  string(APPEND CATARENA_COPYRIGHT_FLAGS "\nFiles:${_files}\n"
         "Copyright: Mark James <mjames@gmail.com>\n"
         "License: public-domain-famfamfam\n"
         "Comment: The famfamfam flag icons, copied from Debian's famfamfam-flag-png.\n")
  string(APPEND CATARENA_COPYRIGHT_FLAG_LICENSES "\nLicense: public-domain-famfamfam\n"
         " These icons are Public Domain, and as such are free for any use\n"
         " (attribution appreciated but not required).\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/desktop/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)

# Debian's policy puts games in /usr/games; a prefix of one's own keeps bin/, which is
# on the user's PATH (~/.local/bin). Decided when installing, as the package installs
# under /usr and `cmake --install --prefix` anywhere.
install(CODE "set(_catarena_bindir \"${CMAKE_INSTALL_BINDIR}\")
if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  set(_catarena_bindir games)
endif()")
install(TARGETS catarena RUNTIME DESTINATION "\${_catarena_bindir}")
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/catarena)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/catarena.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${_icon_root}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "catarena.png")
install(FILES ${CMAKE_BINARY_DIR}/desktop/catarena.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/doc/catarena.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian package. dpkg-shlibdeps finds the libraries' packages; the fonts and the
# notification tool are run-time needs it cannot see.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME catarena)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Catarena developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arena brawler with round cats on a shrinking platform")
# The extended description: lines of at most 80 columns (Debian's terminals), as dpkg
# shows it.
set(CPACK_PACKAGE_DESCRIPTION
    "Single-player arena brawler: steer a round cat on a floating platform that
shrinks as the match goes on, and bump twelve named bots with their country
flags into the void. Every bot you knock off makes your cat bigger, faster and
stronger; the last cat standing wins. Coins from every match buy hats, scarves
and noses in the shop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CATARENA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FFmpeg is loaded when the first video opens (platform/desktop/ffmpeg_library.h), so
# shlibdeps does not see it: its packages are named from the built-against majors.
set(_ffmpeg_packages)
foreach(_lib libavformat libavcodec libswscale libswresample libavutil)
  string(REGEX MATCH "^[0-9]+" _major "${FFMPEG_${_lib}_VERSION}")
  list(APPEND _ffmpeg_packages "${_lib}${_major}")
endforeach()
list(JOIN _ffmpeg_packages ", " _ffmpeg_packages)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comfortaa, fonts-dejavu-core, ${_ffmpeg_packages}")
# Names typed in other scripts: Noto for Arabic, Hebrew, Indic, Thai and more, Droid
# Sans Fallback for Chinese and Japanese (without them those names show boxes).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin, fonts-noto-core, fonts-droid-fallback")
include(CPack)
