// The credit image computed without GL (what a platform without bitmap drawing uploads as the
// credit texture) against what the show's GL set-up draws, at the show's size and at reduced,
// odd and tiny sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/visuals/shader_fixture.h"
#include "visuals/credit_bitmaps.h"

namespace {

TEST(CreditImage, MatchesTheTextDrawnByGl) {
  const struct {
    int width, height;
  } sizes[] = {{1920, 1080}, {480, 270}, {333, 187}, {64, 36}};
  for (const auto& size : sizes) {
    const picture drawn = setup_passes(size.width, size.height);
    std::vector<std::uint8_t> image(drawn.rgba.size());
    credit_bitmaps_image(size.width, size.height, image.data());
    std::size_t differing = 0, lit = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
      differing += image[i] != drawn.rgba[i];
      lit += drawn.rgba[i] != 0;
    }
    EXPECT_EQ(differing, 0u) << size.width << "x" << size.height;
    EXPECT_GT(lit, 0u) << "no text drawn at " << size.width << "x" << size.height;
  }
}

}  // namespace
