#pragma once
// The browser build's GL: WebGL2 through Emscripten's GLES 3.0 header, under the name the desktop
// build includes (libepoxy resolves the same entry points there).
#include <GLES3/gl3.h>
