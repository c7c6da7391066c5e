// The values the synthesizer thread keeps for the whole song and that units share.
#pragma once
#include <cstddef>
#include <cstdint>

#include "synth/song.h"

struct vx_render_state {
  const vx_song* song = nullptr;
  float* out_ptr = nullptr;          // next frame of the sound buffer
  float* sync_ptr = nullptr;         // next sync value
  float* sync_end = nullptr;         // one past the sync buffer's last float
  std::uint32_t noise_state = 1;
  std::uint32_t sample_counter = 0;  // frames rendered before the current one
  int row = 0;
  int row_sample = 0;
  int voices_left = 0;
  int voice = 0;                     // the voice now running
  int delay_ptr = 0;                 // first line record not yet taken in this frame
};

extern vx_render_state render_state;
