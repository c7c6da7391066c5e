// The test fixture's GL side: the show's passes at a small size in an offscreen context.
#include "tests/visuals/shader_fixture.h"

// Defining this before including glext.h makes the header declare prototypes such as
// glGenFramebuffers, so they can be called directly.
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
// Set by setup_passes_source and read by read_back, fill and draw_scene_float, so every drawing
// call assumes a set-up has already run at the size the tests expect.
int current_width, current_height;

picture read_back() {
  // Four bytes per pixel, with the count widened to size_t before multiplying; 64×36 gives 9216
  // bytes.
  picture p{current_width, current_height, std::vector<std::uint8_t>(std::size_t(current_width) * current_height * 4)};
  passes_read_pixels(p.rgba.data());
  return p;
}
}  // namespace

uniform_block landscape_block() {
  using tracks::sync_slot;
  using tracks::track_slot;
  // Value-initialised, so every slot not listed below stays 0.
  uniform_block block{};
  const struct {
    int slot;
    float value;
  } values[] = {
      {tracks::kRowSlot, 100},          {track_slot("cam#x"), 0.3f},        {track_slot("cam#y"), -0.2f},
      {track_slot("cam#yz"), 0.3f},     {track_slot("cam#xz"), 0.2f},       {track_slot("fracselect"), 1.5f},
      {track_slot("height"), 0.8f},     {track_slot("zoom"), 2.0f},         {track_slot("julia#cx"), 0.27f},
      {track_slot("julia#cy"), -0.6f},  {track_slot("henge#shift"), 0.5f},  {track_slot("henge#rot"), 0.4f},
      {track_slot("henge#height"), -0.04f}, {track_slot("henge#color"), 20}, {track_slot("dof#depth"), 2},
      {track_slot("dof#blur"), 2},      {track_slot("light#x"), 0.3f},      {track_slot("light#y"), -0.5f},
      {track_slot("color#r"), 0},       {track_slot("color#g"), 0.6f},      {track_slot("color#b"), 1.2f},
      {track_slot("color#mult"), 0.1f}, {track_slot("color#fade"), 2},      {track_slot("kale#scale"), 1.078f},
      {track_slot("kale#rot"), 0.2f},   {track_slot("kale#height"), 0.3f},  {track_slot("kale#color"), 64},
      {track_slot("fog"), 1.89f},       {track_slot("cam#xy"), 0.5f},       {sync_slot("light"), 0.4f},
      {sync_slot("jitter"), 0},         {sync_slot("height"), 0.3f},        {sync_slot("unused"), 0},
  };
  // Writes each listed slot at its index; if two entries named the same slot, the later value
  // would win.
  for (const auto& v : values) block[std::size_t(v.slot)] = v.value;
  return block;
}

picture setup_passes(int width, int height) {
  // Builds the show's shader text with this size written in, then sets up from that text.
  return setup_passes_source(width, height, shader_source_for(width, height).c_str());
}

picture setup_passes_source(int width, int height, const char* source) {
  // EXPECT rather than ASSERT: a failed context or build is recorded, but the size is still stored
  // and a picture still read.
  EXPECT_TRUE(make_offscreen_gl_context());
  std::string error;
  EXPECT_TRUE(passes_setup_source(width, height, source, error)) << error;
  current_width = width;
  current_height = height;
  // Whatever set-up left in the framebuffer, read at the new size.
  return read_back();
}

picture draw_scene(const uniform_block& block) {
  passes_draw_scene(block.data());
  return read_back();
}

picture draw_depth_of_field(const uniform_block& block) {
  // The pass is readied with the block before it is drawn; the draw itself takes no block.
  passes_ready_depth_of_field(block.data());
  passes_draw_depth_of_field();
  return read_back();
}

std::vector<float> draw_scene_float(const uniform_block& block) {
  // Kept across calls: the framebuffer and renderbuffer are made once. Storage is reallocated only
  // when the fixture's size differs from the last one used; width and height start at 0, so the
  // first call after a set-up allocates.
  static GLuint framebuffer, colour;
  static int width, height;
  if (width != current_width || height != current_height) {
    if (!framebuffer) {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &colour);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // A 32-bit float colour target, so the scene's values are neither clamped to 0..1 nor rounded
    // to 8 bits.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, current_width, current_height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    width = current_width;
    height = current_height;
  }
  // Bound again on every call, because the passes draw into whatever framebuffer is current.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  passes_draw_scene(block.data());
  std::vector<float> rgba(std::size_t(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
  // Gives the passes their own framebuffer back, so later draw_scene, read_back and fill calls use
  // it.
  glBindFramebuffer(GL_FRAMEBUFFER, passes_framebuffer());
  return rgba;
}

void fill(float r, float g, float b, float a) { fill_rect(0, 0, current_width, current_height, r, g, b, a); }

void fill_rect(int x, int y, int width, int height, float r, float g, float b, float a) {
  // The scissor limits the clear to the rectangle. It is switched off afterwards so that later
  // passes draw over the whole target.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}
