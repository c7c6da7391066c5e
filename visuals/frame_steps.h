// The order of a frame's draws, in one place. One program draws a frame twice, slot 0's sign
// choosing the pass (passes.h): the scene pass, then the depth-of-field pass over it; then the
// frame is shown. A frame on its own (introtool frame, the tests, the web page's frame entry)
// takes these steps in this order. The show's frame loop takes them rotated by one: each
// iteration first finishes and presents the frame that the previous one began, then begins a
// new one with the scene pass at a fresh play position. The web page follows the same tables,
// in frame_steps.js, which frame_steps_js writes from here when the site is built.
#pragma once
#include <algorithm>
#include <array>
#include <string_view>

enum class frame_step { scene, depth_of_field, present };

// A frame on its own.
inline constexpr std::array kFrameSteps = {frame_step::scene, frame_step::depth_of_field, frame_step::present};

// One iteration of the show's frame loop.
inline constexpr std::array<frame_step, kFrameSteps.size()> kLoopSteps = [] {
  std::array<frame_step, kFrameSteps.size()> steps = kFrameSteps;
  std::rotate(steps.begin(), steps.begin() + 1, steps.end());
  return steps;
}();

// Which image a frame yields: the presented picture (depth-of-field pass) or the scene pass
// itself (colour, with the blur amount in alpha).
enum class frame_pass { presented, scene };

// Each image by its name (introtool frame --pass), with the last draw it needs; the first is
// the default.
struct frame_pass_name {
  std::string_view name;
  frame_pass pass;
  frame_step last_draw;
};
inline constexpr std::array kFramePasses = {frame_pass_name{"presented", frame_pass::presented, frame_step::depth_of_field},
                                            frame_pass_name{"scene", frame_pass::scene, frame_step::scene}};

// The step's name in the page's JavaScript.
constexpr std::string_view frame_step_js_name(frame_step step) {
  switch (step) {
    case frame_step::scene: return "scene";
    case frame_step::depth_of_field: return "depthOfField";
    case frame_step::present: return "present";
  }
  return "";
}
