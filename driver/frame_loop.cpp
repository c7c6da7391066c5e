// One frame-loop iteration takes the steps of kLoopSteps: it presents the depth-of-field image
// of the previous iteration's scene and then draws the scene pass for a fresh play position.
#include "driver/frame_loop.h"

#include <cstdint>

#include "common/show_constants.h"
#include "driver/audio.h"
#include "driver/display.h"
#include "driver/input.h"
#include "driver/show_exit.h"
#include "tracks/uniform_block.h"
#include "visuals/frame_steps.h"
#include "visuals/passes.h"

bool frame_loop_iteration() {
  std::uint32_t position = 0;
  for (const frame_step step : kLoopSteps) {
    switch (step) {
      case frame_step::depth_of_field:
        passes_draw_depth_of_field();
        break;
      case frame_step::present:
        if (!display_present(passes_framebuffer())) show_exit_fail(kDisplayWindowClosed);
        input_poll();
        break;
      case frame_step::scene:
        position = audio_play_position();
        passes_draw_scene(uniform_block_of_show(position).data());
        break;
    }
  }
  return !input_end_requested() && position < show::kSongBytes;
}

void run_frame_loop() {
  while (frame_loop_iteration()) {
  }
  show_exit(0);
}
