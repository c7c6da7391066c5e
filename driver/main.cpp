// The show's entry point: opens the display, the audio device and the synthesizer thread,
// builds the GL side, starts playback and hands over to the frame loop, which never returns.
#include <string>
#include <thread>

#include "common/show_constants.h"
#include "driver/audio.h"
#include "driver/display.h"
#include "driver/frame_loop.h"
#include "driver/input.h"
#include "driver/show_exit.h"
#include "synth/render.h"
#include "visuals/passes.h"

int main() {
  input_end_on_hangup();
  std::string error;
  if (!display_open(error)) show_exit_fail(error);
  if (!audio_open(error)) show_exit_fail(error);

  // From here the synthesizer renders ahead of playback; everything until audio_play is its
  // head start. Nobody waits for it: the process ends wherever it is.
  std::thread(vx::render_song).detach();

  if (!display_create_context(error)) show_exit_fail(error);
  if (!passes_setup(show::kWidth, show::kHeight, error)) show_exit_fail(error);
  audio_play();
  run_frame_loop();
}
