# Each layer's own include root: a folder of the build tree holding links to just that
# layer's headers, at the paths they are included by ("platform/engine.h"). A target
# sees the roots of the layers it links and no others; no `-I src` is shared by all. So
# "platform/gl/UiRenderer.h" from hud/, or "match/GameManager.h" from platform/, does
# not resolve: the compiler refuses the include. The layer check (cmake/CheckLayers.cmake)
# stays as the second line, for what a root cannot hold back: quote includes searched in
# the including file's own folder, and system headers.
#
# The roots (build/include/<name>), from the folders of cmake/Layers.cmake:
#   engine       platform/*.h, platform/headless/
#   backends     platform/sdl/, platform/gl/ (desktop and browser)
#   desktop      platform/desktop/
#   web          platform/web/
#   game         the behaviour folders and content/
#   sim          app/*.h, the headless runner
#   window       app/window/
#   desktop_app  app/desktop/
#   web_app      app/web/
# CATARENA_ROOT_<name> is each root's folder.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
set(CATARENA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# Makes the root `name` afresh: FILES_IN links the headers directly in those folders one
# by one (their subfolders belong to other layers), TREES links whole folders.
function(catarena_include_root name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES_IN;TREES")
  set(src ${PROJECT_SOURCE_DIR}/src)
  set(root ${CATARENA_INCLUDE_ROOTS}/${name})
  file(REMOVE_RECURSE ${root}) # removes the links, never what they lead to
  foreach(dir IN LISTS arg_FILES_IN)
    # A header added or removed makes the build configure again.
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${src} ${src}/${dir}/*.h)
    file(MAKE_DIRECTORY ${root}/${dir})
    foreach(header IN LISTS headers)
      file(CREATE_LINK ${src}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
  endforeach()
  foreach(dir IN LISTS arg_TREES)
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${src}/${dir} ${root}/${dir} SYMBOLIC)
  endforeach()
  set(CATARENA_ROOT_${name} ${root} PARENT_SCOPE)
endfunction()

catarena_include_root(engine FILES_IN ${CATARENA_ENGINE_DIRS})
catarena_include_root(backends TREES ${CATARENA_SHARED_BACKEND_DIRS})
catarena_include_root(desktop TREES ${CATARENA_DESKTOP_BACKEND_DIRS})
catarena_include_root(web TREES ${CATARENA_WEB_BACKEND_DIRS})
catarena_include_root(game TREES ${CATARENA_GAME_DIRS})
catarena_include_root(sim FILES_IN ${CATARENA_SIM_DIRS})
catarena_include_root(window TREES ${CATARENA_WINDOW_APP_DIRS})
catarena_include_root(desktop_app TREES ${CATARENA_DESKTOP_APP_DIRS})
catarena_include_root(web_app TREES ${CATARENA_WEB_APP_DIRS})
