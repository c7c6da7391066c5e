// The fast engine specialised at compile time for the built-in song: every voice's program and
// every rest plan unrolled into straight code with constant parameters and addresses.
#pragma once
#include <cstdint>

#include "synth/song.h"

namespace vx {

// Whether song is the built-in song (same tables), which the specialised code plays.
bool song_engine_plays(const vx::song& song);
// One frame (frame number n) of the built-in song over all voices.
void song_engine_frame(std::uint32_t n);

}  // namespace vx
