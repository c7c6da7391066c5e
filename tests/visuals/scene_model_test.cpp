// The scene pass on Mesa against the independent CPU evaluation of the same formulas, at the
// pixels where the result is stable, for several kinds of landscape; and the credit text cut
// into the deepest zoom layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/visuals/scene_model.h"
#include "tests/visuals/shader_fixture.h"

namespace {

using tracks::kRowSlot;
using tracks::sync_slot;
using tracks::track_slot;

struct slot_change {
  int slot;
  float value;
};

// A landscape: the slots changed from landscape_block(), and how many stable pixels at least
// must show black.
struct landscape_case {
  const char* name;
  std::vector<slot_change> changes;
  int min_black;
};

// Pixels whose model result barely moves when the ray moves by a twentieth of a pixel are the
// ones where float differences between CPU and GPU cannot flip the march or the escape count.
constexpr float kNudge = 0.01f;

bool stable(const uniform_block& block, const scene_model::credit_image& credit, float x, float y, int w, int h,
            const scene_model::pixel& centre) {
  if (!std::isfinite(centre.r + centre.g + centre.b + centre.m)) return false;
  for (const auto& [dx, dy] : {std::pair{kNudge, 0.0f}, {-kNudge, 0.0f}, {0.0f, kNudge}, {0.0f, -kNudge}}) {
    const scene_model::pixel near = scene_model::scene_pixel(block.data(), credit, x + dx, y + dy, w, h);
    if (std::fabs(near.r - centre.r) > 1.0f / 255 || std::fabs(near.g - centre.g) > 1.0f / 255 ||
        std::fabs(near.b - centre.b) > 1.0f / 255 || std::fabs(near.m - centre.m) > 0.01f)
      return false;
  }
  return true;
}

struct comparison {
  int stable = 0;
  int black = 0;
};

// Compares every stable pixel's colour (before the dither, which lowers it by less than 1/256)
// and blur amount with the model.
comparison compare_with_model(const uniform_block& block, const picture& gpu, const picture& credit_picture) {
  const scene_model::credit_image credit{credit_picture.rgba.data(), credit_picture.width, credit_picture.height};
  comparison result;
  for (int y = 0; y < gpu.height; ++y)
    for (int x = 0; x < gpu.width; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const scene_model::pixel model = scene_model::scene_pixel(block.data(), credit, px, py, gpu.width, gpu.height);
      if (!stable(block, credit, px, py, gpu.width, gpu.height, model)) continue;
      ++result.stable;
      const std::uint8_t* actual = gpu.at(x, y);
      const float colour[3] = {model.r, model.g, model.b};
      for (int c = 0; c < 3; ++c) {
        EXPECT_LE(actual[c], std::clamp(colour[c], 0.0f, 1.0f) * 255 + 2.5f) << "channel " << c << " at " << x << "," << y;
        EXPECT_GE(actual[c], std::clamp(colour[c] - 1.0f / 256, 0.0f, 1.0f) * 255 - 2.5f)
            << "channel " << c << " at " << x << "," << y;
      }
      result.black += colour[0] == 0 && colour[1] == 0 && colour[2] == 0;
      const float amount = std::min(std::fabs(block[track_slot("dof#depth")] - model.m) / 4, 1.0f);
      EXPECT_NEAR(actual[3], amount * 255, 1.5f) << "blur amount at " << x << "," << y << ", m " << model.m;
    }
  return result;
}

constexpr int kWidth = 64, kHeight = 36;

class SceneModel : public ::testing::TestWithParam<landscape_case> {
 protected:
  static void SetUpTestSuite() { credit_ = setup_passes(kWidth, kHeight); }
  static picture credit_;
};
picture SceneModel::credit_;

TEST_P(SceneModel, StablePixelsMatchTheFormulas) {
  const landscape_case& lc = GetParam();
  uniform_block block = landscape_block();
  for (const slot_change& change : lc.changes) block[std::size_t(change.slot)] = change.value;
  const comparison result = compare_with_model(block, draw_scene(block), credit_);
  EXPECT_GT(result.stable, kWidth * kHeight / 4) << "too few stable pixels to judge";
  EXPECT_GE(result.black, lc.min_black) << "black pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Landscapes, SceneModel,
    ::testing::Values(landscape_case{"henge_kale_blend", {}, 0},
                      landscape_case{"julia_henge_blend", {{track_slot("fracselect"), 0.5f}}, 0},
                      landscape_case{"julia_alone", {{track_slot("fracselect"), 0.0f}, {track_slot("julia#cx"), 0.4f}}, 0},
                      landscape_case{"kale_extrapolated", {{track_slot("fracselect"), 2.5f}}, 0},
                      // fracselect 1 still evaluates the Julia set: with c = 0, points that never
                      // escape have no finite colour index and shade black.
                      landscape_case{"julia_at_weight_zero",
                                     {{track_slot("fracselect"), 1.0f}, {track_slot("julia#cx"), 0.0f}}, 21},
                      landscape_case{"below_layer_zero", {{track_slot("zoom"), -0.5f}, {track_slot("height"), 2.5f}}, 0},
                      landscape_case{"facing_away_music_light",
                                     {{track_slot("light#x"), 4.0f}, {sync_slot("light"), 1.0f}}, 0},
                      landscape_case{"flat", {{track_slot("height"), 0.0f}, {sync_slot("height"), 0.0f}}, 0}),
    [](const ::testing::TestParamInfo<landscape_case>& info) { return std::string(info.param.name); });

// At zoom 108 the camera looks into layer 107, where the credit text zeroes the colour index:
// the glyphs show the palette's base colour in a field of another colour.
TEST(CreditCut, DeepestLayerShowsTheGlyphs) {
  constexpr int w = 192, h = 108;
  const picture credit_picture = setup_passes(w, h);
  uniform_block block{};
  block[kRowSlot] = 900;
  block[track_slot("fracselect")] = 0;  // Julia alone,
  block[track_slot("julia#cx")] = 1000;  // escaping at once: colour index about -3.79 everywhere
  block[track_slot("height")] = 0;  // a flat plane
  block[track_slot("zoom")] = 108;
  block[track_slot("dof#depth")] = 2;
  block[track_slot("color#mult")] = 1;
  block[track_slot("color#fade")] = 1;
  block[track_slot("fog")] = 10;
  const picture gpu = draw_scene(block);

  const scene_model::credit_image credit{credit_picture.rgba.data(), w, h};
  int glyph = 0, background = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const scene_model::pixel model = scene_model::scene_pixel(block.data(), credit, x + 0.5f, y + 0.5f, w, h);
      // The base colour atan(0.5 × fog factor) marks a glyph; skip the glyphs' soft edges.
      const float glyph_colour = std::atan(0.5f * std::exp(-model.m / 10));
      const float field_colour = std::atan((0.5f + 0.5f * std::sin(-3.79f)) * std::exp(-model.m / 10));
      const float t = (model.r - field_colour) / (glyph_colour - field_colour);
      if (t > 0.05f && t < 0.95f) continue;
      (t >= 0.95f ? glyph : background)++;
      EXPECT_NEAR(gpu.at(x, y)[0], model.r * 255, 3.5f) << x << "," << y << (t >= 0.95f ? " glyph" : " background");
    }
  EXPECT_GT(glyph, 100);
  EXPECT_GT(background, 1000);
}

}  // namespace
