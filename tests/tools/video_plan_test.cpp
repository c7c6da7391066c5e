// The capture plan: which frames a capture holds, where each stands in the song, and parts
// that join into the whole capture with every frame and every audio sample exactly once.
#include "tools/video_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/show_constants.h"

namespace {

// Parses decimal text into an exact_decimal. A text the reader rejects is reported as a test
// failure that names it, and x is returned as the reader left it, so the test keeps running.
exact_decimal seconds(const std::string& text) {
  exact_decimal x;
  EXPECT_TRUE(exact_decimal_read(text, x)) << text;
  return x;
}

// A bound far beyond the song. Every plan ending here stops at video_frames_in_show, as the tests
// below check.
const exact_decimal kPastTheEnd = seconds("1e9");

TEST(VideoPlan, WholeShowEndsWithTheLastFrameBeforeTheSongsEnd) {
  const struct {
    int fps;
    std::int64_t frames;
  } cases[] = {{60, 6574}, {30, 3287}, {25, 2739}, {1, 110}, {44100, 4831344}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    const std::int64_t frames = video_frames_in_show(c.fps);
    EXPECT_EQ(frames, c.frames);
    // Together these two checks pin the count: the last frame starts before the song's end, and
    // the frame after it would not.
    EXPECT_LT(video_sample_of_frame(frames - 1, c.fps), std::int64_t(show::kSongFrames));
    EXPECT_GE(video_sample_of_frame(frames, c.fps), std::int64_t(show::kSongFrames));
    const video_plan whole = video_plan_for(c.fps, seconds("0"), kPastTheEnd);
    EXPECT_EQ(whole.first_frame, 0);
    EXPECT_EQ(whole.end_frame, frames);
    EXPECT_EQ(whole.first_sample, 0);
  }
}

TEST(VideoPlan, FrameStandsAtTheFlooredSampleOfItsTime) {
  EXPECT_EQ(video_sample_of_frame(1, 60), 735);
  // 60 fps gives 735 samples per frame, so the rate is 44100 samples per second; frame 3600 at 60
  // fps is second 60.
  EXPECT_EQ(video_sample_of_frame(1, 24), 1837);   // 1837.5 rounded down
  EXPECT_EQ(video_sample_of_frame(3600, 60), 2646000);
}

TEST(VideoPlan, PartsJoinWithoutGapOrOverlap) {
  for (int fps : {24, 30, 60}) {
    // The cuts include a decimal with no exact double, a cut near the song's end, and a last part
    // that runs past the end.
    const char* cuts[] = {"0", "0.5", "10", "33.333333333333333333333", "77.7", "109.5", "1e9"};
    std::int64_t next_frame = 0, next_sample = 0;
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
      SCOPED_TRACE(testing::Message() << fps << " fps, part from " << cuts[i]);
      const video_plan part = video_plan_for(fps, seconds(cuts[i]), seconds(cuts[i + 1]));
      EXPECT_EQ(part.first_frame, next_frame);
      EXPECT_EQ(part.first_sample, next_sample);
      // Each part's samples come from its frame bounds. Chaining end to first therefore hands
      // every sample to exactly one part.
      EXPECT_EQ(part.first_sample, video_sample_of_frame(part.first_frame, fps));
      EXPECT_EQ(part.end_sample, video_sample_of_frame(part.end_frame, fps));
      next_frame = part.end_frame;
      next_sample = part.end_sample;
    }
    EXPECT_EQ(next_frame, video_frames_in_show(fps));
  }
}

TEST(VideoPlan, PartsFollowFrameTimes) {
  // 0.5 s at 60 fps is 30 frames; 30 × 735 gives the 22050 samples.
  const video_plan half_second = video_plan_for(60, seconds("60"), seconds("60.5"));
  EXPECT_EQ(half_second.first_frame, 3600);
  EXPECT_EQ(half_second.end_frame, 3630);
  EXPECT_EQ(half_second.end_sample - half_second.first_sample, 22050);
  // A range wholly after the song gives an empty plan, not an error.
  const video_plan past_the_end = video_plan_for(60, seconds("200"), seconds("300"));
  EXPECT_EQ(past_the_end.first_frame, past_the_end.end_frame);
}

// Every split of a plan, from one part to more parts than frames, covers each frame once, in
// order, with the audio continuous, and parts of about equal length.
TEST(VideoPlan, EverySplitCoversEachFrameOnceInOrder) {
  const struct {
    int fps;
    const char* from;
    const char* to;
  } plans[] = {{30, "0", "1"}, {24, "10", "12.5"}, {1, "0", "1e9"}, {60, "100", "1e9"}, {60, "0", "1e9"}};
  for (const auto& p : plans) {
    const video_plan whole = video_plan_for(p.fps, seconds(p.from), seconds(p.to));
    const std::int64_t frames = whole.end_frame - whole.first_frame;
    ASSERT_GT(frames, 0);
    // Going up to frames + 2 also covers splits into more parts than frames, where some parts must
    // be empty.
    for (std::int64_t parts = 1; parts <= frames + 2; ++parts) {
      std::int64_t next_frame = whole.first_frame, shortest = frames, longest = 0;
      for (std::int64_t k = 0; k < parts; ++k) {
        const video_plan part = video_plan_part(whole, k, parts);
        // Reporting only the first broken part keeps the output short; FAIL also ends this test.
        if (part.first_frame != next_frame || part.end_frame < part.first_frame ||
            part.first_sample != video_sample_of_frame(part.first_frame, p.fps) ||
            part.end_sample != video_sample_of_frame(part.end_frame, p.fps) || part.fps != p.fps) {
          FAIL() << p.fps << " fps from " << p.from << ": part " << k << " of " << parts << " holds frames "
                 << part.first_frame << " to " << part.end_frame << ", expected to start at " << next_frame;
        }
        shortest = std::min(shortest, part.end_frame - part.first_frame);
        longest = std::max(longest, part.end_frame - part.first_frame);
        next_frame = part.end_frame;
      }
      ASSERT_EQ(next_frame, whole.end_frame) << p.fps << " fps, " << parts << " parts";
      // Part lengths differ by at most one frame.
      ASSERT_LE(longest - shortest, 1) << p.fps << " fps, " << parts << " parts";
      // Parts are all non-empty exactly when there are no more parts than frames.
      ASSERT_EQ(shortest > 0, parts <= frames) << p.fps << " fps, " << parts << " parts";
    }
  }
}

TEST(VideoPlan, PartsOfAShortCapture) {
  // 1 s at 30 fps in 4 parts: 7, 8, 7, 8 frames, the audio cut at each part's first frame.
  const video_plan whole = video_plan_for(30, seconds("0"), seconds("1"));
  // These are 30 × k / 4 rounded down (7.5 gives 7, 22.5 gives 22). At 30 fps each frame spans
  // 1470 samples.
  const std::int64_t firsts[] = {0, 7, 15, 22, 30};
  for (int k = 0; k < 4; ++k) {
    const video_plan part = video_plan_part(whole, k, 4);
    EXPECT_EQ(part.first_frame, firsts[k]);
    EXPECT_EQ(part.end_frame, firsts[k + 1]);
    EXPECT_EQ(part.first_sample, firsts[k] * 1470);
  }
}

// A bound given in seconds starts at the first frame whose time lies at or after it, exactly:
// the product of the nearest double and fps can land just above a whole frame (2.2 × 25).
TEST(VideoPlan, BoundsFollowTheDecimalTextExactly) {
  // 2.2 × 25 is exactly 55, so the bound lands on frame 55. A hair above moves to 56, and a hair
  // below rounds up to 55. Any positive time, however small, starts at the next frame. Bounds past
  // the song stop at 6574 at 60 fps.
  const struct {
    int fps;
    const char* from;
    std::int64_t first_frame;
  } cases[] = {
      {25, "2.2", 55},
      {25, "22e-1", 55},
      {25, "0.022E2", 55},
      {25, "2.200000000000000000000000001", 56},
      {25, "2.199999999999999999999999999", 55},
      {60, "0.1", 6},
      {60, "1e-30", 1},
      {60, "0.000", 0},
      {60, "-0", 0},
      {24, "109.5", 2628},
      {60, "1e9", 6574},
      {60, "1e999999999999", 6574},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps from " << c.from);
    EXPECT_EQ(video_plan_for(c.fps, seconds(c.from), kPastTheEnd).first_frame, c.first_frame);
  }
  // Every time of hundredths up to 110 s, at common rates, against whole-number arithmetic:
  // ⌈(n / 100) × fps⌉ = ⌈n × fps / 100⌉.
  for (const int fps : {24, 25, 30, 50, 60}) {
    const std::int64_t frames = video_frames_in_show(fps);
    for (std::int64_t n = 0; n <= 11000; ++n) {
      // Builds text with exactly two decimals; for example, n = 705 gives "7.05".
      const std::string text = std::to_string(n / 100) + "." + std::to_string(n / 10 % 10) + std::to_string(n % 10);
      // Adding 99 before dividing gives the ceiling for n ≥ 0, so n = 1 at 60 fps gives frame 1.
      // The result is held to the show's frame count.
      const std::int64_t expected = std::min(frames, (n * fps + 99) / 100);
      ASSERT_EQ(video_plan_for(fps, seconds(text), kPastTheEnd).first_frame, expected) << fps << " fps from " << text;
    }
  }
}

TEST(VideoPlan, DecimalTextIsReadStrictlyAndComparedExactly) {
  exact_decimal x;
  // Signs other than a leading minus on zero are rejected, and "-0" reads as zero. A bare dot, an
  // exponent without digits, hex, commas, spaces, nan, inf and a leading plus are all refused.
  for (const char* bad : {"", "-", "-1", "-0.5", ".5", "5.", "1e", "1e+", "0x10", "1,5", " 1", "1 ", "nan", "inf", "+1"})
    EXPECT_FALSE(exact_decimal_read(bad, x)) << "'" << bad << "'";
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"2.2", "22e-1", 0}, {"0", "-0.000", 0},  {"0", "1e-999", -1}, {"2.5", "3", -1},
      {"10", "9.99", 1},   {"2.2", "2.21", -1}, {"100", "1e2", 0},   {"0.001", "0.0009999", 1},
  };
  // The compare returns -1, 0 or 1. Each pair is checked both ways, so swapping the arguments must
  // flip the sign.
  for (const auto& c : cases) {
    EXPECT_EQ(exact_decimal_compare(seconds(c.a), seconds(c.b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(exact_decimal_compare(seconds(c.b), seconds(c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

}  // namespace
