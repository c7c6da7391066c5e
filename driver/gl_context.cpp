// Asking SDL for the GL 4.3 compatibility context, and checking what it gave.
#define GL_GLEXT_PROTOTYPES 1
#include "driver/gl_context.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Asks SDL for a 4.3 compatibility context, then checks the context the driver actually made, so a
// caller gets either a fitting context or null with one line saying why.
void gl_context_request() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

SDL_GLContext gl_context_create(SDL_Window* window, std::string& error) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  GLint major = 0, minor = 0, profile = 0;
  if (context) {
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  }
  // Versions compare as one number: 4.3 gives 43 and passes, 4.2 gives 42 and is refused; the
  // compatibility bit must also be set.
  if (context && major * 10 + minor >= 43 && (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT)) return context;
  // With no context, SDL's error gives the reason; with a refused one, GL's version string shows
  // what was offered instead.
  error = std::string("no OpenGL 4.3 compatibility context (") +
          (context ? reinterpret_cast<const char*>(glGetString(GL_VERSION)) : SDL_GetError()) + ")";
  if (context) SDL_GL_DeleteContext(context);
  return nullptr;
}
