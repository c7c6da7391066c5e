// The GL passes on a small framebuffer: the credit text, the textures and draws of a frame with
// a small stand-in program, set-up and release, and programs that build or fail to.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "tracks/slot_names.h"
#include "tests/driver/offscreen_gl.h"
#include "visuals/passes.h"
#include "visuals/passes_source.h"

namespace {

// Scene pass (slot 0 not below zero): red = credit texture, green = slot 1, blue = slot 32,
// alpha 0.25. Other pass: the scene texture with its colour inverted and its alpha kept.
const std::string kStandInText = R"(#version 430
layout(location = 0) uniform sampler2D credit;
layout(location = 1, binding = 1) uniform sampler2D scene;
layout(location = 2) uniform float u[)" + std::to_string(show::kUniformSlots) + R"(];
out vec4 colour;
uniform vec2 size = vec2(64, 36);
void main() {
  vec2 t = gl_FragCoord.xy / size;
  if (u[0] < 0.0) {
    vec4 s = texture(scene, t);
    colour = vec4(1.0 - s.rgb, s.a);
  } else {
    colour = vec4(texture(credit, t).r, u[1], u[32], 0.25);
  }
}
)";
const char* const kStandIn = kStandInText.c_str();

struct image {
  int width, height;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

image read_image(int width, int height) {
  image im{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  passes_read_pixels(im.rgba.data());
  return im;
}

struct box {
  int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};

// Bounding box of the pixels whose red channel is set; every pixel must be pure black or white.
box text_box(const image& im) {
  box b;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const std::uint8_t* p = im.at(x, y);
      EXPECT_TRUE((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255))
          << "pixel " << x << "," << y;
      if (p[0]) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.bottom = std::min(b.bottom, y);
        b.top = std::max(b.top, y);
      }
    }
  return b;
}

class Passes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(make_offscreen_gl_context()); }
};

TEST_F(Passes, CreditTextSitsAtTheLeftOfTheMiddleLineAndScalesWithTheHeight) {
  std::string error;
  ASSERT_TRUE(passes_setup_source(show::kWidth, show::kHeight, kStandIn, error)) << error;
  const box full = text_box(read_image(show::kWidth, show::kHeight));
  // Baseline at row 540: descenders dip a few rows below it, capitals rise about 0.6 cell above.
  EXPECT_GT(full.bottom, 540 - 10);
  EXPECT_LT(full.bottom, 540);
  EXPECT_GT(full.top, 540 + 0.5 * show::kCreditCell);
  EXPECT_LT(full.top, 540 + 0.8 * show::kCreditCell);
  // A leading blank, then the text, about two thirds of the width long.
  EXPECT_GT(full.left, 20);
  EXPECT_LT(full.left, 100);
  EXPECT_GT(full.right, 1100);
  EXPECT_LT(full.right, 1500);

  ASSERT_TRUE(passes_setup_source(480, 270, kStandIn, error)) << error;
  const box quarter = text_box(read_image(480, 270));
  EXPECT_NEAR(quarter.left, full.left / 4.0, 3);
  EXPECT_NEAR(quarter.right, full.right / 4.0, 3);
  EXPECT_NEAR(quarter.bottom, full.bottom / 4.0, 3);
  EXPECT_NEAR(quarter.top, full.top / 4.0, 3);
}

constexpr int kW = 64, kH = 36;

// A block for the stand-in: green 0.5, blue 0.75, slot 0 (the row) as given.
std::vector<float> stand_in_block(float row) {
  std::vector<float> block(show::kUniformSlots, 0.0f);
  block[0] = row;
  block[1] = 0.5f;
  block[32] = 0.75f;
  return block;
}

// Every pixel: red from the credit image, green 0.5, blue 0.75, alpha 0.25.
void expect_stand_in_scene(const image& scene, const image& credit) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* p = scene.at(x, y);
      ASSERT_EQ(p[0], credit.at(x, y)[0]) << x << "," << y;
      ASSERT_EQ(p[1], 128);
      ASSERT_EQ(p[2], 191);
      ASSERT_EQ(p[3], 64);
    }
}

TEST_F(Passes, SetUpFillsTheCreditTextureAndAFinishBeforeAnyBlockIsWhite) {
  const struct {
    const char* name;
    bool finish_first;  // the frame loop's first iteration: a finish before any scene pass
  } cases[] = {{"scene pass right after set-up", false}, {"white finish, then the scene pass", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(passes_setup_source(kW, kH, kStandIn, error)) << error;
    const image credit = read_image(kW, kH);
    ASSERT_GT(text_box(credit).right, 0) << "no credit text at " << kW << "x" << kH;
    if (c.finish_first) {
      passes_draw_depth_of_field();
      for (std::uint8_t v : read_image(kW, kH).rgba) ASSERT_EQ(v, 255);
    }
    passes_draw_scene(stand_in_block(0.0f).data());
    expect_stand_in_scene(read_image(kW, kH), credit);
  }
}

TEST_F(Passes, TheSecondDrawIsTheOtherPassOverTheSceneTextureExceptAtRowZero) {
  std::string error;
  ASSERT_TRUE(passes_setup_source(kW, kH, kStandIn, error)) << error;
  const image credit = read_image(kW, kH);
  passes_draw_scene(stand_in_block(0.0f).data());
  const image scene = read_image(kW, kH);
  expect_stand_in_scene(scene, credit);
  // Row 0: the block was uploaded again with slot 0 at -0, still the scene pass.
  passes_draw_depth_of_field();
  EXPECT_EQ(read_image(kW, kH).rgba, scene.rgba);

  // At a row above 0 the second draw is the other pass, over the scene texture on unit 1,
  // alpha included.
  passes_draw_frame(stand_in_block(1.0f).data(), frame_pass::presented);
  const image other = read_image(kW, kH);
  for (std::size_t i = 0; i < other.rgba.size(); ++i)
    ASSERT_EQ(other.rgba[i], i % 4 == 3 ? scene.rgba[i] : 255 - scene.rgba[i]) << i;
  // The credit texture on unit 0 kept its image.
  passes_draw_frame(stand_in_block(2.0f).data(), frame_pass::scene);
  EXPECT_EQ(read_image(kW, kH).rgba, scene.rgba);
}

// What other code (a presenter, a tool, an overlay) may leave behind: no program, unit 0 active,
// a grey texture of its own on both units.
void disturb_bindings() {
  static GLuint grey;
  if (!grey) {
    const std::vector<std::uint8_t> texels(4 * 4 * 4, 100);
    glGenTextures(1, &grey);
    glBindTexture(GL_TEXTURE_2D, grey);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  glUseProgram(0);
  for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, grey);
  }
}

TEST_F(Passes, EachDrawBindsItsProgramAndTexturesWhateverWasBoundBefore) {
  const std::vector<float> block = stand_in_block(1.0f);
  std::string error;
  ASSERT_TRUE(passes_setup_source(kW, kH, kStandIn, error)) << error;
  passes_draw_frame(block.data(), frame_pass::scene);
  const image scene = read_image(kW, kH);
  passes_draw_depth_of_field();
  const image presented = read_image(kW, kH);

  const struct {
    const char* name;
    bool before_scene, before_depth_of_field;
  } cases[] = {{"before the scene pass", true, false},
               {"between the two draws", false, true},
               {"before both", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before_scene) disturb_bindings();
    passes_draw_scene(block.data());
    EXPECT_EQ(read_image(kW, kH).rgba, scene.rgba);
    if (c.before_depth_of_field) disturb_bindings();
    passes_draw_depth_of_field();
    EXPECT_EQ(read_image(kW, kH).rgba, presented.rgba);
  }
}

// The GL objects of the current set-up, after a draw has bound them.
struct made_objects {
  GLuint framebuffer, colour, program, credit_texture, scene_texture;
};

made_objects current_objects() {
  passes_draw_scene(stand_in_block(0.0f).data());
  made_objects m{};
  m.framebuffer = passes_framebuffer();
  m.program = passes_program();
  GLint name = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  m.colour = GLuint(name);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  m.credit_texture = GLuint(name);
  glActiveTexture(GL_TEXTURE1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  m.scene_texture = GLuint(name);
  return m;
}

// Each object of `old` is gone, or its name was handed out again to the same object of `now`.
void expect_released(const made_objects& old, const made_objects& now) {
  EXPECT_TRUE(!glIsFramebuffer(old.framebuffer) || old.framebuffer == now.framebuffer);
  EXPECT_TRUE(!glIsRenderbuffer(old.colour) || old.colour == now.colour);
  EXPECT_TRUE(!glIsProgram(old.program) || old.program == now.program);
  for (GLuint texture : {old.credit_texture, old.scene_texture})
    EXPECT_TRUE(!glIsTexture(texture) || texture == now.credit_texture || texture == now.scene_texture)
        << "texture " << texture;
}

TEST_F(Passes, ASecondSetUpOrAReleaseDeletesWhatTheSetUpMade) {
  std::string error;
  ASSERT_TRUE(passes_setup_source(kW, kH, kStandIn, error)) << error;
  const made_objects first = current_objects();
  for (GLuint texture : {first.credit_texture, first.scene_texture}) {
    EXPECT_NE(texture, 0u) << "a generated texture, not the default one";
    EXPECT_TRUE(glIsTexture(texture));
  }
  EXPECT_NE(first.credit_texture, first.scene_texture);
  EXPECT_TRUE(glIsFramebuffer(first.framebuffer));
  EXPECT_TRUE(glIsRenderbuffer(first.colour));
  EXPECT_TRUE(glIsProgram(first.program));

  ASSERT_TRUE(passes_setup_source(2 * kW, 2 * kH, kStandIn, error)) << error;
  const made_objects second = current_objects();
  expect_released(first, second);

  passes_release();
  EXPECT_EQ(passes_program(), 0u);
  EXPECT_EQ(passes_framebuffer(), 0u);
  expect_released(second, made_objects{});
  passes_release();  // nothing left to release
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Passes, AFailedSetUpLeavesNothingBehind) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  const std::function<bool(std::string&)> failures[] = {
      [](std::string& error) { return passes_setup_source(kW, kH, "#version 430\nnot glsl\n", error); },
      [largest](std::string& error) { return passes_setup_source(largest + 1, kH, kStandIn, error); },
  };
  for (const auto& fail : failures) {
    std::string error;
    ASSERT_TRUE(passes_setup_source(kW, kH, kStandIn, error)) << error;
    const made_objects before = current_objects();
    EXPECT_FALSE(fail(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(passes_program(), 0u) << error;
    EXPECT_EQ(passes_framebuffer(), 0u) << error;
    expect_released(before, made_objects{});
    while (glGetError() != GL_NO_ERROR) {
    }
  }
}

TEST_F(Passes, ABrokenShaderFailsWithTheDriversLogOnOneLine) {
  std::string error;
  const char* broken = "#version 430\nout vec4 c;\nvoid main() {\n  c = undefined_name;\n}\n";
  EXPECT_FALSE(passes_setup_source(32, 18, broken, error));
  EXPECT_EQ(passes_program(), 0u);
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_NE(error.find("undefined_name"), std::string::npos) << error;
}

TEST_F(Passes, TheShowsShaderBuilds) {
  std::string error;
  EXPECT_TRUE(passes_setup(96, 54, error)) << error;
  EXPECT_NE(passes_program(), 0u);
}

}  // namespace
