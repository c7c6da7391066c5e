// A GL 4.3 compatibility context without a display, through SDL's offscreen video driver.
#include "tests/driver/offscreen_gl.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

bool make_offscreen_gl_context() {
  // The context lives in a static, so later calls return true at once; after a failure it stays
  // null and the next call tries the whole setup again.
  static SDL_GLContext context = nullptr;
  if (context) return true;
  // The last argument 0 keeps an SDL_VIDEODRIVER already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // The hidden 16×16 window exists only to carry the context.
  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window || !(context = SDL_GL_CreateContext(window))) {
    std::fprintf(stderr, "no GL 4.3 compatibility context: %s\n", SDL_GetError());
    return false;
  }
  return true;
}
