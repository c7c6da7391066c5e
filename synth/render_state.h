// The synthesizer thread's writable state: the state block and the values it keeps for the whole
// song and that units share. Included by the synthesizer's own sources only; everything else
// reads this state through render.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "synth/song.h"
#include "synth/synth_object.h"

namespace vx {

// The block itself, 9,568,752 bytes (layout in synth_object.h), owned by the synthesizer thread.
extern float synth_object[kObjectFloats];

inline float* voice_base(int v) { return synth_object + voice_offset(v); }
inline float* line_record(int r) { return synth_object + line_offset(r); }

// Where the render of the begun song stands: the song, its place in the buffers, the noise
// state, the frame and row counters and the voice now running.
struct render_state {
  const vx::song* song = nullptr;
  float* sound_begin = nullptr;      // the song's first frame in the sound buffer
  float* sync_begin = nullptr;       // its first sync value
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

extern render_state rendering;

}  // namespace vx
