// The test fixture's GL side: the show's passes at a small size in an offscreen context.
#include "tests/visuals/shader_fixture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/offscreen_gl.h"
#include "visuals/passes.h"
#include "visuals/passes_source.h"
#include "visuals/shader.h"

namespace {
int current_width, current_height;

picture read_back() {
  picture p{current_width, current_height, std::vector<std::uint8_t>(std::size_t(current_width) * current_height * 4)};
  passes_read_pixels(p.rgba.data());
  return p;
}
}  // namespace

uniform_block landscape_block() {
  return {100,   0.3f,  -0.2f, 0.3f, 0.2f,   1.5f, 0.8f,  2.0f, 0.27f,  -0.6f, 0.5f,
          0.4f,  -0.04f, 20,   2,    2,      0.3f, -0.5f, 0,    0.6f,   1.2f,  0.1f,
          2,     1.078f, 0.2f, 0.3f, 64,     1.89f, 0.5f, 0.4f, 0,      0.3f,  0};
}

picture setup_passes(int width, int height) {
  return setup_passes_source(width, height, shader_source_for(width, height).c_str());
}

picture setup_passes_source(int width, int height, const char* source) {
  EXPECT_TRUE(make_offscreen_gl_context());
  std::string error;
  EXPECT_TRUE(passes_setup_source(width, height, source, error)) << error;
  current_width = width;
  current_height = height;
  return read_back();
}

picture draw_scene(const uniform_block& block) {
  passes_draw_scene(block.data());
  return read_back();
}

picture draw_depth_of_field(const uniform_block& block) {
  passes_ready_depth_of_field(block.data());
  passes_draw_depth_of_field();
  return read_back();
}

std::vector<float> draw_scene_float(const uniform_block& block) {
  static GLuint framebuffer, colour;
  static int width, height;
  if (width != current_width || height != current_height) {
    if (!framebuffer) {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &colour);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, current_width, current_height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    width = current_width;
    height = current_height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  passes_draw_scene(block.data());
  std::vector<float> rgba(std::size_t(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, passes_framebuffer());
  return rgba;
}

void fill(float r, float g, float b, float a) { fill_rect(0, 0, current_width, current_height, r, g, b, a); }

void fill_rect(int x, int y, int width, int height, float r, float g, float b, float a) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}
