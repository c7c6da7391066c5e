// The GL side of a frame: an RGBA8 framebuffer object that stands in for the back buffer, the
// credit text drawn into it, the one shader program, and the two draws of a frame.
#define GL_GLEXT_PROTOTYPES 1
#include "visuals/passes.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "common/show_constants.h"
#include "visuals/credit.h"
#include "visuals/passes_source.h"
#include "visuals/shader.h"

namespace {

// The program, written only by the set-up below; `pid` reads it.
unsigned program_id;

constexpr GLuint kCreditTexture = 1;  // bound by name, never generated
constexpr GLuint kSceneTexture = 0;   // the default texture object
constexpr GLint kBlockLocation = 2;

// The framebuffer that stands in for the back buffer.
struct {
  GLuint framebuffer;
  GLuint colour;
  int width;
  int height;
} target;

// The info log as one line: line breaks become "; ", trailing blanks go.
std::string one_line(std::string log) {
  std::string line;
  for (char c : log) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += "; ";
    } else {
      line += c;
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
  return line;
}

bool create_target(int width, int height, std::string& error) {
  glGenRenderbuffers(1, &target.colour);
  glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
            " RGBA8 framebuffer";
    return false;
  }
  target.width = width;
  target.height = height;
  glViewport(0, 0, width, height);
  return true;
}

// Compiles and links `source` into `program`; on failure returns false with the driver's log.
bool compile_program(const char* source, GLuint& program, std::string& log) {
  program = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &source);
  if (program == 0) {
    log = "the shader program could not be created";
    return false;
  }
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return true;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  log.assign(std::size_t(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  glDeleteProgram(program);
  return false;
}

bool build_program(const char* source, std::string& error) {
  GLuint program = 0;
  std::string log;
  if (!compile_program(source, program, log)) {
    error = "the shader does not build: " + one_line(log);
    return false;
  }
  program_id = program;
  return true;
}

}  // namespace

const unsigned& pid = program_id;

bool passes_setup_source(int width, int height, const char* source, std::string& error) {
  // The credit text, and the first rectangle after set-up, are drawn by the fixed-function
  // path: no program may be in use.
  program_id = 0;
  glUseProgram(0);
  if (!create_target(width, height, error)) return false;
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glRasterPos2s(-1, 0);
  draw_credit(height);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, kCreditTexture);
  return !source || build_program(source, error);
}

bool passes_replace_program(const char* source, std::string& log) {
  GLuint program = 0;
  if (!compile_program(source, program, log)) return false;
  if (program_id) glDeleteProgram(program_id);
  program_id = program;
  return true;
}

bool passes_setup(int width, int height, std::string& error) {
  return passes_setup_source(width, height, shader_source_for(width, height).c_str(), error);
}

void passes_draw_scene(const float* block) {
  glUseProgram(pid);
  glUniform1fv(kBlockLocation, show::kUniformSlots, block);
  glRects(-1, -1, 1, 1);
  passes_ready_depth_of_field(block);
}

void passes_ready_depth_of_field(const float* block) {
  float negated[show::kUniformSlots];
  std::memcpy(negated, block, sizeof negated);
  negated[0] = -negated[0];
  glUseProgram(pid);
  glUniform1fv(kBlockLocation, show::kUniformSlots, negated);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, kSceneTexture);
}

void passes_draw_depth_of_field() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, target.width, target.height, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glRects(-1, -1, 1, 1);
}

void passes_draw_frame(const float* block, frame_pass pass) {
  passes_draw_scene(block);
  if (pass == frame_pass::presented) passes_draw_depth_of_field();
}

void passes_read_pixels(std::uint8_t* rgba) {
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

unsigned passes_framebuffer() { return target.framebuffer; }
