// Frame and sample ranges of a video capture.
#include "tools/video_plan.h"

#include <algorithm>

#include "common/show_constants.h"

std::int64_t video_sample_of_frame(std::int64_t frame, int fps) {
  return frame * show::kSampleRate / fps;
}

std::int64_t video_frames_in_show(int fps) {
  // floor(i × 44100 / fps) < song frames  ⟺  i × 44100 < song frames × fps
  const std::int64_t limit = std::int64_t(show::kSongFrames) * fps;
  return (limit + show::kSampleRate - 1) / show::kSampleRate;
}

video_plan video_plan_for(int fps, const exact_decimal& from_seconds, const exact_decimal& to_seconds) {
  const std::int64_t frames = video_frames_in_show(fps);
  video_plan plan{};
  plan.fps = fps;
  // The first frame whose time i / fps is at or after t is ⌈t × fps⌉.
  plan.first_frame = exact_decimal_ceil_times(from_seconds, fps, frames);
  plan.end_frame = std::max(plan.first_frame, exact_decimal_ceil_times(to_seconds, fps, frames));
  plan.first_sample = video_sample_of_frame(plan.first_frame, fps);
  plan.end_sample = video_sample_of_frame(plan.end_frame, fps);
  return plan;
}

video_plan video_plan_part(const video_plan& whole, std::int64_t part, std::int64_t parts) {
  const std::int64_t frames = whole.end_frame - whole.first_frame;
  video_plan plan = whole;
  plan.first_frame = whole.first_frame + part * frames / parts;
  plan.end_frame = whole.first_frame + (part + 1) * frames / parts;
  plan.first_sample = video_sample_of_frame(plan.first_frame, plan.fps);
  plan.end_sample = video_sample_of_frame(plan.end_frame, plan.fps);
  return plan;
}
