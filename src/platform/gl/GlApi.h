#pragma once
// The GL entry points of the renderers: OpenGL 3.3 core through libepoxy on desktop,
// OpenGL ES 3.0 (WebGL 2) in the browser. The renderers use only what both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
