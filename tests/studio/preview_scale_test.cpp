// The picture's scale: chosen from the measured cost while something moves, --size when idle,
// fixed by the author; the status line's words; the preview's shader source.
#include "studio/preview_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each step: a picture measured (none when ms is 0), then the choice while moving or not.
struct step {
  // The picture's divisor when measured: 4 means 1/4 scale.
  int scale;
  // Milliseconds the picture took; 0 means no measurement in this step.
  double ms;
  bool moving;
  int chosen;
};

// The status words give the budget as 50 ms, and costs compare by area: 180 ms at 1/1 is 45 at
// 1/2, within it, and 60 ms at 1/4 is 15 at 1/8. From 1/4 at 5 ms, 1/2 would take 20 and is
// chosen; at 10 ms it would take 40, within but not well within, so 1/4 stays; 13 ms at 1/2 would
// be 52 at 1/1.
TEST(PreviewScale, ChosenFromTheMeasuredCost) {
  const struct {
    const char* what;
    int fixed;
    std::vector<step> steps;
  } cases[] = {
      {"nothing measured yet: --size", 0, {{1, 0, true, 1}}},
      {"within the budget at --size", 0, {{1, 40, true, 1}}},
      {"the largest picture within the budget", 0, {{1, 180, true, 2}, {1, 400, true, 4}}},
      {"the smallest when none is within it", 0, {{1, 6400, true, 8}}},
      {"paused and idle: --size whatever it costs", 0, {{1, 6400, true, 8}, {8, 100, false, 1}}},
      {"a cost measured at a smaller scale counts as its area", 0, {{1, 400, true, 4}, {4, 60, true, 8}}},
      {"a larger picture only well within the budget",
       0,
       {{1, 400, true, 4}, {4, 10, true, 4}, {4, 5, true, 2}, {2, 13, true, 2}}},
      {"a smaller picture at once when over it", 0, {{1, 40, true, 1}, {1, 120, true, 2}}},
      {"fixed: that scale, moving or not", 2, {{1, 6400, true, 2}, {2, 1, false, 2}}},
      {"fixed at --size while playing", 1, {{1, 400, true, 1}}},
  };
  for (const auto& c : cases) {
    preview_scale p;
    p.fixed = c.fixed;
    for (const step& s : c.steps) {
      if (s.ms > 0) preview_measured(p, s.scale, s.ms);
      EXPECT_EQ(preview_choose(p, s.moving), s.chosen) << c.what << " (" << s.ms << " ms at 1/" << s.scale << ")";
      // Choosing also stores its result in p.chosen, which preview_words reads.
      EXPECT_EQ(p.chosen, s.chosen) << c.what;
    }
  }
}

// Nothing is said at full size unless fixed; a fixed scale says 'fixed' even at 1/1.
TEST(PreviewScale, StatusLineWords) {
  const struct {
    int fixed, chosen;
    const char* says;
  } cases[] = {{0, 1, ""}, {0, 2, "picture 1/2 within 50 ms"}, {0, 8, "picture 1/8 within 50 ms"}, {1, 1, "picture 1/1 fixed"}, {4, 4, "picture 1/4 fixed"}};
  for (const auto& c : cases) {
    preview_scale p;
    p.fixed = c.fixed;
    p.chosen = c.chosen;
    EXPECT_EQ(preview_words(p), c.says) << c.fixed << " " << c.chosen;
  }
}

TEST(PreviewScale, ShaderSourceReadsScaledFragmentCoordinates) {
  // Lines put in after any #version line, so gl_FragCoord's x and y are read multiplied by the
  // studio_preview_scale uniform.
  const std::string lines = "#define gl_FragCoord (gl_FragCoord * vec4(studio_preview_scale, studio_preview_scale, 1.0, 1.0))\n"
                            "uniform float studio_preview_scale;\n";
  const struct {
    const char* what;
    const char* source;
    std::string made;
  } cases[] = {
      {"after the #version line", "#version 430\nvoid main() {}\n", "#version 430\n" + lines + "#line 2\nvoid main() {}\n"},
      {"after comments before it", "// the show\n#version 430\nx\n", "// the show\n#version 430\n" + lines + "#line 3\nx\n"},
      {"a #version line alone", "#version 430", "#version 430\n" + lines + "#line 2\n"},
      {"first without one", "x\n", lines + "#line 1\nx\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(preview_shader_source(c.source), c.made) << c.what;
}

}  // namespace
