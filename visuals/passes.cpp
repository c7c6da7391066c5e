// The GL side of a frame: an RGBA8 framebuffer object that stands in for the back buffer, the
// credit text drawn into it and copied into the credit texture, the scene texture, the one
// shader program, and the two draws of a frame.
#define GL_GLEXT_PROTOTYPES 1
#include "visuals/passes.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "tracks/slot_names.h"
#include "visuals/credit.h"
#include "visuals/passes_source.h"
#include "visuals/shader.h"

namespace {

constexpr GLint kBlockLocation = 2;
constexpr GLenum kCreditUnit = GL_TEXTURE0;
constexpr GLenum kSceneUnit = GL_TEXTURE1;

// Everything a set-up makes; all zero without one. passes_program() reads `program`.
struct {
  GLuint framebuffer;
  GLuint colour;
  GLuint credit_texture;
  GLuint scene_texture;
  GLuint program;
  int width;
  int height;
  int view_width;   // the part drawn (passes_set_view)
  int view_height;
  bool block_uploaded;  // since set-up: passes_draw_depth_of_field has a pass to draw
} made;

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
  glGenRenderbuffers(1, &made.colour);
  glBindRenderbuffer(GL_RENDERBUFFER, made.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &made.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.colour);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
            " RGBA8 framebuffer";
    return false;
  }
  made.width = made.view_width = width;
  made.height = made.view_height = height;
  glViewport(0, 0, width, height);
  return true;
}

// A 2D texture sampled linearly and clamped to the edge; its image comes from the framebuffer
// (copy_into).
GLuint create_texture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// The part of the framebuffer drawn, alpha included, as the new image of `texture`, which stays
// bound to `unit`.
void copy_into(GLuint texture, GLenum unit) {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, made.view_width, made.view_height, 0);
}

// The credit text in white on black, drawn by the fixed-function path into the framebuffer.
void draw_credit_text(int height) {
  glUseProgram(0);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glRasterPos2s(-1, 0);
  credit_draw(height);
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
  made.program = program;
  return true;
}

// The program in use and each texture on its unit, whatever other code bound in between.
void bind_for_draw() {
  glUseProgram(made.program);
  glActiveTexture(kCreditUnit);
  glBindTexture(GL_TEXTURE_2D, made.credit_texture);
  glActiveTexture(kSceneUnit);
  glBindTexture(GL_TEXTURE_2D, made.scene_texture);
}

}  // namespace

bool passes_setup_source(int width, int height, const char* source, std::string& error) {
  passes_release();
  const bool ok = [&] {
    if (!create_target(width, height, error)) return false;
    draw_credit_text(height);
    made.credit_texture = create_texture();
    copy_into(made.credit_texture, kCreditUnit);
    made.scene_texture = create_texture();
    return !source || build_program(source, error);
  }();
  if (!ok) passes_release();
  return ok;
}

bool passes_replace_program(const char* source, std::string& log) {
  GLuint program = 0;
  if (!compile_program(source, program, log)) return false;
  if (made.program) {
    glUseProgram(0);  // a program in use would outlive its deletion
    glDeleteProgram(made.program);
  }
  made.program = program;
  return true;
}

bool passes_setup(int width, int height, std::string& error) {
  return passes_setup_source(width, height, shader_source_for(width, height).c_str(), error);
}

void passes_release() {
  if (made.program) {
    glUseProgram(0);  // a program in use would outlive its deletion
    glDeleteProgram(made.program);
  }
  const GLuint textures[] = {made.credit_texture, made.scene_texture};
  for (const GLuint texture : textures)
    if (texture) glDeleteTextures(1, &texture);
  if (made.framebuffer) glDeleteFramebuffers(1, &made.framebuffer);
  if (made.colour) glDeleteRenderbuffers(1, &made.colour);
  made = {};
}

void passes_draw_scene(const float* block) {
  bind_for_draw();
  glUniform1fv(kBlockLocation, show::kUniformSlots, block);
  glRects(-1, -1, 1, 1);
  passes_ready_depth_of_field(block);
}

void passes_ready_depth_of_field(const float* block) {
  float negated[show::kUniformSlots];
  std::memcpy(negated, block, sizeof negated);
  negated[show::kRowSlot] = -negated[show::kRowSlot];
  glUseProgram(made.program);
  glUniform1fv(kBlockLocation, show::kUniformSlots, negated);
  made.block_uploaded = true;
}

void passes_draw_depth_of_field() {
  if (!made.block_uploaded) {
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  bind_for_draw();
  copy_into(made.scene_texture, kSceneUnit);
  glRects(-1, -1, 1, 1);
}

void passes_draw_frame(const float* block, frame_pass pass) {
  const auto name = std::ranges::find(kFramePasses, pass, &frame_pass_name::pass);
  for (const frame_step step : kFrameSteps) {
    if (step == frame_step::scene) passes_draw_scene(block);
    if (step == frame_step::depth_of_field) passes_draw_depth_of_field();
    if (step == name->last_draw) return;
  }
}

void passes_read_pixels(std::uint8_t* rgba) {
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, made.width, made.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void passes_set_view(int width, int height) {
  made.view_width = std::clamp(width, 1, made.width);
  made.view_height = std::clamp(height, 1, made.height);
  glViewport(0, 0, made.view_width, made.view_height);
}

unsigned passes_framebuffer() { return made.framebuffer; }
unsigned passes_program() { return made.program; }
