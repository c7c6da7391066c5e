// Filter and delay units: filter outputs and states, delay lines, damping, the DC blocker, and
// the line records the delays take.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/synth/synth_fixture.h"

using namespace synth_test;

namespace {

// An impulse of 1 at frame 0 (attack 0, then decay 0 to sustain 0) on a voice with a note.
std::vector<unit> impulse_then(std::vector<unit> rest) {
  std::vector<unit> v = {envelope(0, 0, 0, 0, 128)};
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

}  // namespace

// The input is -1 at every frame, frequency 0.5 (F = 0.25) and resonance 0.5; the states after
// the last frame and the filter's output then.
TEST(Filter, OutputsAndStates) {
  struct filter_case {
    const char* what;
    int flags;
    int frames;
    double low, band, high, output;
    double tolerance;
  } const cases[] = {
      {"low-pass settles on a constant input", kLow, 3000, -1.0, 0.0, 0.0, -1.0, 1e-6},
      {"high-pass gives the flushed input first", kHigh, 1, 0.0, -0.25, -1.0, -1.0, 0.0},
      {"no output bit gives 0 and still updates", 0, 2, -0.0625, -0.453125, -0.8125, 0.0, 0.0},
      {"all three outputs add up", kLow | kBand | kHigh, 5, -0.5003204345703125, -0.733585357666015625,
       -0.1518707275390625, -0.5003204345703125 - 0.733585357666015625 - 0.1518707275390625, 0.0},
  };
  for (const filter_case& c : cases) {
    SCOPED_TRACE(c.what);
    tiny_song s({{loadnote(), filter(64, 64, c.flags), loadnote(), out(128)}}, {}, 1, c.frames);
    for (vx::engine e : kEngines) {
      SCOPED_TRACE(engine_name(e));
      const rendering r = render(s.song, e);
      EXPECT_EQ(work_word(0, 1, 3), 0.25f);  // F = frequency squared
      EXPECT_NEAR(work_word(0, 1, 0), c.low, c.tolerance);
      EXPECT_NEAR(work_word(0, 1, 2), c.band, c.tolerance);
      EXPECT_NEAR(work_word(0, 1, 1), c.high, c.tolerance);
      EXPECT_NEAR(r.sound[2 * (c.frames - 1) + 1], c.output, c.tolerance);  // the filter's output, right
    }
  }
}

TEST(Delay, DcBlockerOfTheDryPathOverSilentLines) {
  // Pregain 0 keeps the lines silent; dry 1: the output is a, a·255/256, a·(255/256)², ...
  tiny_song s({{loadnote(), loadnote(), delay(0, 128, 64, 0, 0, 1), out(128)}}, {}, 1, 6);
  const rendering r = render_both(s.song);
  double expected = -1.0;
  for (int f = 0; f < 6; ++f, expected *= 255.0 / 256.0) EXPECT_NEAR(r.sound[2 * f], expected, 1e-7) << f;
  EXPECT_EQ(r.sound[2], -0.99609375f);
  EXPECT_EQ(r.sound[4], float(-0.99609375 * 0.99609375));
}

TEST(Delay, LinesRepeatDampAndWrap) {
  struct delay_case {
    const char* what;
    int feedback, damp;
    std::uint16_t length;
    std::vector<int> heard;  // frames with a non-zero output, below frames
    int frames;
  };
  const delay_case cases[] = {
      {"one repeat per length, scaled by the feedback", 64, 0, 10, {10, 20, 30}, 35},
      {"damp 1 holds the damping state at 0: no feedback", 128, 128, 10, {10}, 35},
      {"length 0 reads what was written 65,536 frames before", 0, 0, 0, {65536}, 65540},
  };
  for (const delay_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint16_t> times(32, c.length);
    // The impulse goes to the right channel only; no dry path; pregain 1.
    tiny_song s({impulse_then({pan(128), delay(128, 0, c.feedback, c.damp, 0, 1), out(128)})}, {{40}}, 4096,
                (c.frames + 4095) / 4096, times);
    const rendering r = render_both(s.song);
    std::vector<int> heard;
    for (int f = 0; f < c.frames; ++f)
      if (std::fabs(r.sound[2 * f + 1]) > 0.1f) heard.push_back(f);  // above the DC blocker's tail
    EXPECT_EQ(heard, c.heard);
    if (c.feedback == 64) {
      EXPECT_NEAR(r.sound[2 * 20 + 1], 0.5, 1e-2);
    }
  }
}

TEST(Delay, UnitsTakeTheirOwnLineRecords) {
  // Two delays on the same lengths, each writing its input into its own two records.
  std::vector<std::uint16_t> times(32, 5);
  tiny_song s({impulse_then({pan(64), delay(128, 0, 100, 0, 0, 1), out(128)}),
               {loadnote(), loadnote(), delay(128, 0, 100, 0, 0, 1), pop(), pop()}},
              {{40}}, 64, 1, times);
  for (vx::engine e : kEngines) {
    SCOPED_TRACE(engine_name(e));
    render(s.song, e);
    EXPECT_NE(line_record(0)[vx::kLineRing + 0], 0.0f);
    EXPECT_NE(line_record(1)[vx::kLineRing + 0], 0.0f);
    // The second voice's input is -1 from frame 0: its records 2 and 3.
    EXPECT_EQ(line_record(2)[vx::kLineRing + 0], -1.0f);
    EXPECT_EQ(line_record(3)[vx::kLineRing + 0], -1.0f);
  }
}

TEST(Delay, CountByteGivesLinesPerChannel) {
  struct count_case {
    int count;
    int lines;
  } const cases[] = {{1, 1}, {15, 8}, {0, 1}, {200, 1}, {2, 1}, {3, 2}};
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::uint16_t> times(32);
    for (int i = 0; i < 32; ++i) times[i] = std::uint16_t(3 + i);
    // Input only on the right channel; the second delay's first record follows the first's.
    tiny_song s({{loadnote(), pan(128), delay(128, 0, 0, 0, 16, c.count), pop(), pop(), loadnote(), loadnote(),
                  delay(128, 0, 0, 0, 0, 1), pop(), pop()}},
                {}, 1, 1, times);
    for (vx::engine e : kEngines) {
      SCOPED_TRACE(engine_name(e));
      render(s.song, e);
      for (int line = 0; line < 2 * c.lines; ++line)  // right lines written, left lines silent
        EXPECT_EQ(line_record(line)[vx::kLineRing + 0], line < c.lines ? -1.0f : 0.0f) << line;
      EXPECT_EQ(line_record(2 * c.lines)[vx::kLineRing + 0], -1.0f);  // the second delay
    }
  }
}

TEST(Delay, LinesPastTheTableOrWorkspaceAreSilent) {
  // Index 30 with 2 lines a channel needs entries 30..33: the unit gives silence and writes no
  // ring; 19 delays of 1 line fill 38 records, more than the workspace holds. Both patches are
  // outside the fast engine's limits, so the interpreter plays them on every engine.
  tiny_song s({{loadnote(), loadnote(), delay(128, 128, 0, 0, 30, 3), out(128)}}, {}, 1, 2);
  const rendering r = render(s.song, vx::engine::fast);
  EXPECT_EQ(vx::song_frame_path(), vx::frame_path::interpreter);
  EXPECT_EQ(r.sound[0], 0.0f);
  EXPECT_EQ(line_record(0)[vx::kLineRing + 0], 0.0f);
  std::vector<unit> fifteen, four;
  for (int i = 0; i < 19; ++i) {
    std::vector<unit>& v = i < 15 ? fifteen : four;
    v.push_back(loadnote());
    v.push_back(loadnote());
    v.push_back(delay(128, 128, 0, 0, 0, 1));
    v.push_back(out(128));
  }
  tiny_song t({fifteen, four}, {}, 1, 1);
  const rendering u = render(t.song, vx::engine::fast);
  EXPECT_EQ(vx::song_frame_path(), vx::frame_path::interpreter);
  EXPECT_EQ(u.sound[0], -18.0f);  // the 19th delay is silent
}
