// The capture plan: which frames a capture holds, where each stands in the song, and parts
// that join into the whole capture with every frame and every audio sample exactly once.
#include "tools/video_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/show_constants.h"

namespace {

TEST(VideoPlan, WholeShowEndsWithTheLastFrameBeforeTheSongsEnd) {
  const struct {
    int fps;
    std::int64_t frames;
  } cases[] = {{60, 6574}, {30, 3287}, {25, 2739}, {1, 110}, {44100, 4831344}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    const std::int64_t frames = video_frames_in_show(c.fps);
    EXPECT_EQ(frames, c.frames);
    EXPECT_LT(video_sample_of_frame(frames - 1, c.fps), std::int64_t(show::kSongFrames));
    EXPECT_GE(video_sample_of_frame(frames, c.fps), std::int64_t(show::kSongFrames));
    const video_plan whole = video_plan_for(c.fps, 0, 1e9);
    EXPECT_EQ(whole.first_frame, 0);
    EXPECT_EQ(whole.end_frame, frames);
    EXPECT_EQ(whole.first_sample, 0);
  }
}

TEST(VideoPlan, FrameStandsAtTheFlooredSampleOfItsTime) {
  EXPECT_EQ(video_sample_of_frame(1, 60), 735);
  EXPECT_EQ(video_sample_of_frame(1, 24), 1837);   // 1837.5 rounded down
  EXPECT_EQ(video_sample_of_frame(3600, 60), 2646000);
}

TEST(VideoPlan, PartsJoinWithoutGapOrOverlap) {
  for (int fps : {24, 30, 60}) {
    const double cuts[] = {0, 0.5, 10, 100.0 / 3, 77.7, 109.5, 1e9};
    std::int64_t next_frame = 0, next_sample = 0;
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
      SCOPED_TRACE(testing::Message() << fps << " fps, part from " << cuts[i]);
      const video_plan part = video_plan_for(fps, cuts[i], cuts[i + 1]);
      EXPECT_EQ(part.first_frame, next_frame);
      EXPECT_EQ(part.first_sample, next_sample);
      EXPECT_EQ(part.first_sample, video_sample_of_frame(part.first_frame, fps));
      EXPECT_EQ(part.end_sample, video_sample_of_frame(part.end_frame, fps));
      next_frame = part.end_frame;
      next_sample = part.end_sample;
    }
    EXPECT_EQ(next_frame, video_frames_in_show(fps));
  }
}

TEST(VideoPlan, PartsFollowFrameTimes) {
  const video_plan half_second = video_plan_for(60, 60, 60.5);
  EXPECT_EQ(half_second.first_frame, 3600);
  EXPECT_EQ(half_second.end_frame, 3630);
  EXPECT_EQ(half_second.end_sample - half_second.first_sample, 22050);
  const video_plan past_the_end = video_plan_for(60, 200, 300);
  EXPECT_EQ(past_the_end.first_frame, past_the_end.end_frame);
}

// Every split of a plan, from one part to more parts than frames, covers each frame once, in
// order, with the audio continuous, and parts of about equal length.
TEST(VideoPlan, EverySplitCoversEachFrameOnceInOrder) {
  const struct {
    int fps;
    double from, to;
  } plans[] = {{30, 0, 1}, {24, 10, 12.5}, {1, 0, 1e9}, {60, 100, 1e9}, {60, 0, 1e9}};
  for (const auto& p : plans) {
    const video_plan whole = video_plan_for(p.fps, p.from, p.to);
    const std::int64_t frames = whole.end_frame - whole.first_frame;
    ASSERT_GT(frames, 0);
    for (std::int64_t parts = 1; parts <= frames + 2; ++parts) {
      std::int64_t next_frame = whole.first_frame, shortest = frames, longest = 0;
      for (std::int64_t k = 0; k < parts; ++k) {
        const video_plan part = video_plan_part(whole, k, parts);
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
      ASSERT_LE(longest - shortest, 1) << p.fps << " fps, " << parts << " parts";
      ASSERT_EQ(shortest > 0, parts <= frames) << p.fps << " fps, " << parts << " parts";
    }
  }
}

TEST(VideoPlan, PartsOfAShortCapture) {
  // 1 s at 30 fps in 4 parts: 7, 8, 7, 8 frames, the audio cut at each part's first frame.
  const video_plan whole = video_plan_for(30, 0, 1);
  const std::int64_t firsts[] = {0, 7, 15, 22, 30};
  for (int k = 0; k < 4; ++k) {
    const video_plan part = video_plan_part(whole, k, 4);
    EXPECT_EQ(part.first_frame, firsts[k]);
    EXPECT_EQ(part.end_frame, firsts[k + 1]);
    EXPECT_EQ(part.first_sample, firsts[k] * 1470);
  }
}

}  // namespace
