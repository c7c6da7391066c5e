// Fitting the 1920×1080 picture into windows of other sizes and shapes.
#include <gtest/gtest.h>

#include "driver/letterbox.h"

namespace {

struct fit_case {
  int window_width, window_height;
  letterbox_rect expected;
};

TEST(Letterbox, FillsTheWindowWithTheAspectKeptAndCentred) {
  const fit_case cases[] = {
      {1920, 1080, {0, 0, 1920, 1080}},      // the picture's own size
      {1280, 720, {0, 0, 1280, 720}},        // same aspect, smaller: scaled down whole
      {3840, 2160, {0, 0, 3840, 2160}},      // same aspect, larger
      {640, 480, {0, 60, 640, 420}},         // 4:3: bars above and below
      {1920, 1200, {0, 60, 1920, 1140}},     // 16:10
      {2560, 1080, {320, 0, 2240, 1080}},    // ultra-wide: bars left and right
      {1080, 1920, {0, 656, 1080, 1264}},    // portrait
      {1366, 768, {0, 0, 1365, 768}},        // a hair wider than 16:9: one column stays black
      {1, 1, {0, 0, 1, 1}},
  };
  for (const fit_case& c : cases) {
    const letterbox_rect r = letterbox(1920, 1080, c.window_width, c.window_height);
    SCOPED_TRACE(testing::Message() << c.window_width << "x" << c.window_height);
    EXPECT_EQ(r.x0, c.expected.x0);
    EXPECT_EQ(r.y0, c.expected.y0);
    EXPECT_EQ(r.x1, c.expected.x1);
    EXPECT_EQ(r.y1, c.expected.y1);
  }
}

}  // namespace
