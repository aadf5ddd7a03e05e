# Installing catarena like a desktop program, and its Debian package.
#
#   <prefix>/bin/catarena
#   <prefix>/share/catarena/                  the built assets (flags); the game finds
#                                             them from its own path (src/platform/assets.h)
#   <prefix>/share/applications/catarena.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/catarena.png   painted by catarena-icon
#   <prefix>/share/metainfo/catarena.metainfo.xml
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

install(TARGETS catarena RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/catarena)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/catarena.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${_icon_root}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "catarena.png")
install(FILES ${CMAKE_BINARY_DIR}/desktop/catarena.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian package. dpkg-shlibdeps finds the libraries' packages; the fonts and the
# notification tool are run-time needs it cannot see.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME catarena)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Catarena developers")
set(CPACK_PACKAGE_CONTACT "The Catarena developers <dev@catarena.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arena brawler with round cats on a shrinking platform")
set(CPACK_PACKAGE_DESCRIPTION
    "Single-player arena brawler: steer a round cat on a shrinking floating platform and bump twelve bots into the void. Coins from every match buy hats, scarves and noses.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CATARENA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comfortaa, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin")
include(CPack)
