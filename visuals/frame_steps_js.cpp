// Writes frame_steps.js, the web page's copy of visuals/frame_steps.h, to stdout: the steps of a
// frame on its own, of one iteration of the frame loop, and each image's name with its last draw.
//   frame_steps_js > frame_steps.js
#include <cstdio>
#include <string>

#include "visuals/frame_steps.h"

namespace {

template <std::size_t N>
std::string js_list(const std::array<frame_step, N>& steps) {
  std::string list = "[";
  for (std::size_t i = 0; i < N; ++i) list += (i ? ", '" : "'") + std::string(frame_step_js_name(steps[i])) + "'";
  return list + "]";
}

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: frame_steps_js > frame_steps.js\n");
    return 2;
  }
  std::string passes;
  for (const frame_pass_name& p : kFramePasses)
    passes += (passes.empty() ? "" : ", ") + std::string(p.name) + ": '" + std::string(frame_step_js_name(p.last_draw)) + "'";
  std::printf(
      "// Written by frame_steps_js from visuals/frame_steps.h when the site is built: the order of a\n"
      "// frame's draws. A frame on its own takes frameSteps; each iteration of the show's frame loop\n"
      "// takes loopSteps (the same, rotated: it first presents the frame the previous one began).\n"
      "export const frameSteps = %s;\n"
      "export const loopSteps = %s;\n"
      "// Each image by name, with the last draw it needs.\n"
      "export const framePasses = { %s };\n",
      js_list(kFrameSteps).c_str(), js_list(kLoopSteps).c_str(), passes.c_str());
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
