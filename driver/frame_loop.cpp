// One frame-loop iteration presents the depth-of-field image of the previous iteration's scene
// and then draws the scene pass for a fresh play position.
#include "driver/frame_loop.h"

#include <cstdint>

#include "common/show_constants.h"
#include "driver/audio.h"
#include "driver/display.h"
#include "driver/input.h"
#include "driver/show_exit.h"
#include "tracks/eval_tracks.h"
#include "tracks/syncbuf.h"
#include "visuals/passes.h"

void run_frame_loop() {
  float block[show::kUniformSlots];
  for (;;) {
    // The back buffer becomes the active unit's texture: the credit texture the first time,
    // the scene texture afterwards. Then the previous iteration's uniforms draw the frame
    // (white the first time, when no program is in use yet), and it is shown.
    passes_copy_back_buffer();
    passes_draw_rect();
    display_present(passes_framebuffer());
    input_poll();
    passes_use_program();

    const std::uint32_t position = audio_play_position();
    const float row = float(double(position) / show::kRowDivisor);
    eval_tracks(row, block);
    read_sync_record(position, block + show::kSyncSlot);
    passes_upload(block);
    passes_draw_rect();  // the scene pass

    block[0] = -block[0];  // the next draw is the depth-of-field pass (a row of 0 stays a scene pass)
    passes_upload(block);
    passes_bind_scene_texture();

    if (input_end_requested()) show_exit(0);
    if (position >= show::kSongBytes) show_exit(0);
  }
}
