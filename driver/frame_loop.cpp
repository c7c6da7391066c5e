// One frame-loop iteration presents the depth-of-field image of the previous iteration's scene
// and then draws the scene pass for a fresh play position.
#include "driver/frame_loop.h"

#include <cstdint>

#include "common/show_constants.h"
#include "driver/audio.h"
#include "driver/display.h"
#include "driver/input.h"
#include "driver/show_exit.h"
#include "tracks/uniform_block.h"
#include "visuals/passes.h"

bool frame_loop_iteration() {
  passes_draw_depth_of_field();
  display_present(passes_framebuffer());
  input_poll();

  const std::uint32_t position = audio_play_position();
  passes_draw_scene(show_uniform_block_at(position).data());

  return !input_end_requested() && position < show::kSongBytes;
}

void run_frame_loop() {
  while (frame_loop_iteration()) {
  }
  show_exit(0);
}
