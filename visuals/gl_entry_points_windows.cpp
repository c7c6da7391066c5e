// The OpenGL calls beyond 1.1 on Windows, where opengl32.dll exports only OpenGL 1.1: each is
// defined here with its usual name and fetched from the driver at its first call, which comes
// after the context is current. The rest of the program calls them as on Linux.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

template <typename F>
F entry_point(const char* name) {
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

}  // namespace

// Defines name with C linkage and APIENTRY so that it matches the glext.h prototype that
// GL_GLEXT_PROTOTYPES enables, which also gives decltype(&name) its type. The function-local
// static is initialised once, at the first call, and the language makes concurrent first calls
// wait for that. Each later call only forwards args through the stored pointer.
#define SHOW_GL_ENTRY(ret, name, params, args)                                        \
  extern "C" ret APIENTRY name params {                                               \
    static const auto call = entry_point<decltype(&name)>(#name);                     \
    return call args;                                                                 \
  }

// Each entry gives the return type, the name, the parameter list, and the argument list that
// passes those parameters on in the same order. A call beyond OpenGL 1.1 made elsewhere in the
// program needs its own entry here, or on Windows nothing defines it for the linker.
SHOW_GL_ENTRY(void, glActiveTexture, (GLenum texture), (texture))
SHOW_GL_ENTRY(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
SHOW_GL_ENTRY(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))
SHOW_GL_ENTRY(void, glBlitFramebuffer,
              (GLint x0, GLint y0, GLint x1, GLint y1, GLint u0, GLint v0, GLint u1, GLint v1, GLbitfield mask,
               GLenum filter),
              (x0, y0, x1, y1, u0, v0, u1, v1, mask, filter))
SHOW_GL_ENTRY(GLenum, glCheckFramebufferStatus, (GLenum target), (target))
SHOW_GL_ENTRY(GLuint, glCreateShaderProgramv, (GLenum type, GLsizei count, const GLchar* const* strings),
              (type, count, strings))
SHOW_GL_ENTRY(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))
SHOW_GL_ENTRY(void, glDeleteProgram, (GLuint program), (program))
SHOW_GL_ENTRY(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))
SHOW_GL_ENTRY(void, glFramebufferRenderbuffer,
              (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),
              (target, attachment, renderbuffertarget, renderbuffer))
SHOW_GL_ENTRY(void, glGenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers))
SHOW_GL_ENTRY(void, glGenRenderbuffers, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))
SHOW_GL_ENTRY(void, glGetProgramInfoLog, (GLuint program, GLsizei size, GLsizei* length, GLchar* log),
              (program, size, length, log))
SHOW_GL_ENTRY(void, glGetProgramiv, (GLuint program, GLenum name, GLint* value), (program, name, value))
SHOW_GL_ENTRY(void, glRenderbufferStorage, (GLenum target, GLenum format, GLsizei width, GLsizei height),
              (target, format, width, height))
SHOW_GL_ENTRY(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))
SHOW_GL_ENTRY(void, glUseProgram, (GLuint program), (program))
