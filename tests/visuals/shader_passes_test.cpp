// The shader's pass selection, output step, palette guard and depth-of-field pass, rendered on
// Mesa at small sizes with chosen uniform blocks and chosen scene textures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/visuals/shader_fixture.h"
#include "visuals/shader.h"

namespace {

using tracks::kRowSlot;
using tracks::sync_slot;
using tracks::track_slot;

constexpr int kWidth = 64, kHeight = 36;

bool same_pixels(const picture& a, const picture& b) { return a.rgba == b.rgba; }

std::set<int> alpha_values(const picture& p) {
  std::set<int> values;
  for (std::size_t i = 3; i < p.rgba.size(); i += 4) values.insert(p.rgba[i]);
  return values;
}

class ShaderPasses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setup_passes(kWidth, kHeight); }
};

TEST_F(ShaderPasses, SignOfSlotZeroSelectsThePass) {
  uniform_block block = landscape_block();
  block[kRowSlot] = 0.0f;
  const picture at_zero = draw_scene(block);
  block[kRowSlot] = -0.0f;
  const picture at_minus_zero = draw_scene(block);
  block[kRowSlot] = 517.25f;
  const picture at_row = draw_scene(block);
  EXPECT_TRUE(same_pixels(at_zero, at_minus_zero)) << "-0 must draw the scene pass";
  EXPECT_TRUE(same_pixels(at_zero, at_row)) << "only the sign of slot 0 may matter";
  // The scene pass writes the blur amount, which varies over a landscape.
  EXPECT_GT(alpha_values(at_row).size(), 5u);

  // A negative slot 0 gives the depth-of-field pass, whose alpha is |dof#depth| / 4 everywhere.
  for (float depth : {2.0f, -2.0f, 6.0f}) {
    block[track_slot("dof#depth")] = depth;
    draw_scene(block);
    const picture blurred = draw_depth_of_field(block);
    const int expected = int(std::lround(std::min(std::fabs(depth) / 4, 1.0f) * 255));
    for (int a : alpha_values(blurred)) EXPECT_NEAR(a, expected, 1) << "dof#depth " << depth;
  }
}

TEST_F(ShaderPasses, BlurAmountSaturatesFarFromTheFocus) {
  uniform_block block = landscape_block();
  block[track_slot("dof#depth")] = 1000;
  const std::set<int> alphas = alpha_values(draw_scene(block));
  EXPECT_EQ(alphas, std::set<int>{255});
}

TEST_F(ShaderPasses, ZeroFadeIsBlackHoweverBrightTheLight) {
  uniform_block block = landscape_block();
  block[track_slot("color#fade")] = 0;
  block[sync_slot("light")] = 4;
  const picture p = draw_scene(block);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(p.at(x, y)[c], 0) << x << "," << y;
}

// A NaN palette channel becomes 0 in that channel alone. On llvmpipe the tone curve's atan
// already turns a NaN into 0, which hides the guard in the finished picture; so this draws a copy
// of the shader whose scene pass returns the guarded palette colour itself, into a float target
// where a NaN would stay NaN: the guarded channel must be 0 before the dither, a value in
// (-1/256, 0], and the other channels as without the NaN.
TEST_F(ShaderPasses, NanPaletteChannelIsZeroInThatChannelOnly) {
  std::string source = shader_source_for(kWidth, kHeight);
  const std::string tone_curve = "return atan(col * lit * fog * COLOR_FADE);";
  const std::size_t at = source.find(tone_curve);
  ASSERT_NE(at, std::string::npos);
  source.replace(at, tone_curve.size(), "return col;");
  setup_passes_source(kWidth, kHeight, source.c_str());

  uniform_block block = landscape_block();
  const std::vector<float> reference = draw_scene_float(block);
  block[track_slot("color#r")] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> guarded = draw_scene_float(block);
  setup_passes(kWidth, kHeight);  // the show's shader again, for the other tests

  int lit_red = 0;
  for (std::size_t i = 0; i < guarded.size(); i += 4) {
    lit_red += reference[i] > 0.1f;
    ASSERT_LE(guarded[i], 0.0f) << "pixel " << i / 4 << ": " << guarded[i];
    ASSERT_GT(guarded[i], -1.0f / 256) << "pixel " << i / 4;
    for (int c = 1; c < 4; ++c) ASSERT_EQ(guarded[i + c], reference[i + c]) << "pixel " << i / 4 << ", channel " << c;
  }
  EXPECT_GT(lit_red, kWidth * kHeight / 4) << "the reference must have red to lose";
}

TEST_F(ShaderPasses, JitterMovesTheSceneButNotTheDepthOfField) {
  uniform_block block = landscape_block();
  const picture steady = draw_scene(block);
  const picture steady_blur = draw_depth_of_field(block);
  block[sync_slot("jitter")] = 3;
  const picture jittered = draw_scene(block);
  int rows_moved = 0;
  for (int y = 0; y < kHeight; ++y)
    rows_moved += !std::equal(steady.at(0, y), steady.at(0, y) + kWidth * 4, jittered.at(0, y));
  EXPECT_GT(rows_moved, kHeight / 2);
  // The depth-of-field pass of the same scene ignores slot 30.
  draw_scene(landscape_block());
  EXPECT_TRUE(same_pixels(draw_depth_of_field(block), steady_blur));
}

// The depth-of-field pass over a scene texture of our own: checkerboard colours, and blur
// amounts given per half of the picture.
struct cell_colour {
  float r, g, b;
};
constexpr cell_colour kCells[2] = {{0.9f, 0.3f, 0.05f}, {0.1f, 0.6f, 1.0f}};
constexpr int kCell = 4;

void fill_checkerboard(float left_alpha, float right_alpha) {
  for (int y = 0; y < kHeight; y += kCell)
    for (int x = 0; x < kWidth; x += kCell) {
      const cell_colour& c = kCells[(x / kCell + y / kCell) % 2];
      fill_rect(x, y, kCell, kCell, c.r, c.g, c.b, x < kWidth / 2 ? left_alpha : right_alpha);
    }
}

// The texture as stored: 8 bits a channel.
float stored(float v) { return std::round(v * 255) / 255; }

float checker_texel(int x, int y, int channel) {
  x = std::clamp(x, 0, kWidth - 1);
  y = std::clamp(y, 0, kHeight - 1);
  const cell_colour& c = kCells[(x / kCell + y / kCell) % 2];
  return stored(channel == 0 ? c.r : channel == 1 ? c.g : c.b);
}

float checker_sample(float u, float v, int channel) {
  const float fx = u * kWidth - 0.5f, fy = v * kHeight - 0.5f;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const float ax = fx - x0, ay = fy - y0;
  return (checker_texel(x0, y0, channel) * (1 - ax) + checker_texel(x0 + 1, y0, channel) * ax) * (1 - ay) +
         (checker_texel(x0, y0 + 1, channel) * (1 - ax) + checker_texel(x0 + 1, y0 + 1, channel) * ax) * ay;
}

// The spiral gather written out: tap i at (y_i - 1) * b * (sin 2.4i, cos 2.4i).
float spiral_blur(int x, int y, float amount, float blur, int channel) {
  const double u = (x + 0.5) / kWidth, v = (y + 0.5) / kHeight, b = amount * blur * 0.001;
  double radius = 1, sum = 0;
  for (int i = 1; i <= 80; ++i) {
    radius += 1 / radius;
    sum += checker_sample(float(u + (radius - 1) * b * std::sin(2.4 * i)),
                          float(v + (radius - 1) * b * std::cos(2.4 * i)), channel);
  }
  return float(std::pow(sum / 80, 0.45));
}

// The stored result of colour c after the dither, which lowers it by less than 1/256.
void expect_dithered(int actual, float c, const char* what, int x, int y) {
  EXPECT_LE(actual, std::lround(c * 255) + 1) << what << " at " << x << "," << y;
  EXPECT_GE(actual, std::lround((c - 1.0f / 256) * 255) - 1) << what << " at " << x << "," << y;
}

TEST_F(ShaderPasses, DepthOfFieldGathersTheSpiral) {
  struct blur_case {
    float left_alpha, right_alpha, blur;
  };
  // Blur amount 1 and 0.4 at dof#blur 4 (taps up to 3 pixels across), and the cases that must
  // read the centre alone: blur amount 0 or dof#blur 0.
  for (const blur_case& bc : {blur_case{1.0f, 0.4f, 4}, blur_case{0.0f, 0.0f, 4}, blur_case{1.0f, 1.0f, 0}}) {
    fill_checkerboard(bc.left_alpha, bc.right_alpha);
    uniform_block block = landscape_block();
    block[track_slot("dof#blur")] = bc.blur;
    const picture p = draw_depth_of_field(block);
    int mixed = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float amount = stored(x < kWidth / 2 ? bc.left_alpha : bc.right_alpha);
        for (int c = 0; c < 3; ++c) {
          const float expected = spiral_blur(x, y, amount, bc.blur, c);
          const float centre = std::pow(checker_texel(x, y, c), 0.45f);
          mixed += std::fabs(expected - centre) > 0.05f;
          expect_dithered(p.at(x, y)[c], expected, "colour", x, y);
        }
      }
    if (bc.blur > 0 && bc.left_alpha > 0) {
      EXPECT_GT(mixed, kWidth * kHeight) << "the blur must mix the cells";
    }
  }
}

TEST_F(ShaderPasses, BlackSceneStaysBlack) {
  fill(0, 0, 0, 1);
  uniform_block block = landscape_block();
  block[track_slot("dof#blur")] = 4;
  const picture p = draw_depth_of_field(block);
  for (std::size_t i = 0; i < p.rgba.size(); i += 4)
    ASSERT_TRUE(p.rgba[i] == 0 && p.rgba[i + 1] == 0 && p.rgba[i + 2] == 0) << "pixel " << i / 4;
}

}  // namespace
