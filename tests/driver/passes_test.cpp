// The GL passes on a small framebuffer: the credit text, the texture-unit protocol of the frame
// loop with a small stand-in program, and programs that build or fail to.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "tests/driver/offscreen_gl.h"
#include "visuals/passes.h"
#include "visuals/passes_source.h"

namespace {

// Scene pass (slot 0 not below zero): red = credit texture, green = slot 1, blue = slot 32,
// alpha 0.25. Other pass: the scene texture with its colour inverted and its alpha kept.
constexpr const char* kStandIn = R"(#version 430
layout(location = 0) uniform sampler2D credit;
layout(location = 1, binding = 1) uniform sampler2D scene;
layout(location = 2) uniform float u[39];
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

TEST_F(Passes, FramesDrawWhiteFirstThenSceneThenTheOtherPassFromTheSceneTexture) {
  constexpr int kW = 64, kH = 36;
  std::string error;
  ASSERT_TRUE(passes_setup_source(kW, kH, kStandIn, error)) << error;
  const image credit = read_image(kW, kH);
  float block[show::kUniformSlots] = {};
  block[1] = 0.5f;
  block[32] = 0.75f;

  // The first finish: the copy goes to the credit texture; no program yet, so the rectangle is
  // white.
  passes_draw_depth_of_field();
  for (std::uint8_t v : read_image(kW, kH).rgba) ASSERT_EQ(v, 255);
  passes_draw_scene(block);
  const image scene = read_image(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* p = scene.at(x, y);
      ASSERT_EQ(p[0], credit.at(x, y)[0]) << x << "," << y;
      ASSERT_EQ(p[1], 128);
      ASSERT_EQ(p[2], 191);
      ASSERT_EQ(p[3], 64);
    }
  // Row 0: the block was uploaded again with slot 0 at -0, still the scene pass.
  passes_draw_depth_of_field();
  EXPECT_EQ(read_image(kW, kH).rgba, scene.rgba);

  // At a row above 0 the second draw is the other pass, over the scene texture on unit 1,
  // alpha included.
  block[0] = 1.0f;
  passes_draw_frame(block, frame_pass::presented);
  const image other = read_image(kW, kH);
  for (std::size_t i = 0; i < other.rgba.size(); ++i)
    ASSERT_EQ(other.rgba[i], i % 4 == 3 ? scene.rgba[i] : 255 - scene.rgba[i]) << i;
  // The credit texture on unit 0 kept its image.
  block[0] = 2.0f;
  passes_draw_frame(block, frame_pass::scene);
  EXPECT_EQ(read_image(kW, kH).rgba, scene.rgba);
}

TEST_F(Passes, ABrokenShaderFailsWithTheDriversLogOnOneLine) {
  std::string error;
  const char* broken = "#version 430\nout vec4 c;\nvoid main() {\n  c = undefined_name;\n}\n";
  EXPECT_FALSE(passes_setup_source(32, 18, broken, error));
  EXPECT_EQ(pid, 0u);
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_NE(error.find("undefined_name"), std::string::npos) << error;
}

TEST_F(Passes, TheShowsShaderBuilds) {
  std::string error;
  EXPECT_TRUE(passes_setup(96, 54, error)) << error;
  EXPECT_NE(pid, 0u);
}

}  // namespace
