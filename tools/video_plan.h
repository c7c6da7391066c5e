// Which frames and which audio samples a video capture holds, for a frame rate and a part of
// the show given in seconds. Frame i stands for play position floor(i × 44100 / fps) × 8 bytes;
// a part [from, to) holds the frames whose time i / fps lies in it, and exactly the audio
// samples from its first frame's position to the next part's first frame's position, so that
// parts rendered separately join into the whole capture without a gap or an overlap.
// A capture split for a batch of machines cuts the plan's frames into runs of about equal
// length (video_plan_part), so the split never depends on rounding times.
#pragma once

#include <cstdint>

#include "tools/exact_decimal.h"

struct video_plan {
  int fps;
  std::int64_t first_frame;   // index of the first frame captured
  std::int64_t end_frame;     // one past the last frame captured
  std::int64_t first_sample;  // first sample frame of the audio
  std::int64_t end_sample;    // one past the last sample frame of the audio
};

// Number of frames of the whole show: those whose play position lies below the song's end.
std::int64_t video_frames_in_show(int fps);

// Sample frame (not byte) at which frame i of a capture at fps stands.
std::int64_t video_sample_of_frame(std::int64_t frame, int fps);

// The plan for the part [from_seconds, to_seconds) of the show, clamped to the show. The bounds
// are exact: the first frame is the first whose time i / fps is at or after from_seconds, to
// the last digit of its text.
video_plan video_plan_for(int fps, const exact_decimal& from_seconds, const exact_decimal& to_seconds);

// Part `part` (0 to parts - 1) of `whole`: frames [first + ⌊part × F / parts⌋,
// first + ⌊(part + 1) × F / parts⌋) of its F frames, with their audio. Consecutive parts join
// with every frame once; their lengths differ by one frame at most, and none is empty while
// parts ≤ F.
video_plan video_plan_part(const video_plan& whole, std::int64_t part, std::int64_t parts);
