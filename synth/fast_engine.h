// The fast engine: the patch decoded once into per-unit records, resting voices reduced to the
// work whose result can still be heard, and the power-of-two and sine calls cached or skipped
// where their result provably cannot change the output.
#pragma once
#include <cstdint>

#include "synth/patch_decode.h"
#include "synth/song.h"

namespace vx {

// Decodes the song's patch and resets the engine's state; called when a song begins. False when
// the patch is outside the fast engine's limits, which leaves the song to the interpreter.
bool fast_begin(const vx::song& song);
// Frame n over all voices on the generic path: the same output pair and sync values as
// run_vm.
void fast_run_frame(std::uint32_t n);
// Tells the engine that voice v was reset by a new note.
void fast_voice_reset(int v);
// Voice v's rest level (0, awake, up to 3).
int fast_rest_level(int v);

// What the engine carries from frame to frame outside the state block: each voice's rest level
// and the last frame at which each delay unit wrote a non-zero sample. The caches are left out:
// they hold results of their keys, which only spares work.
struct fast_carried {
  std::uint8_t level[kVoiceSlots];
  std::int64_t last_nonzero[kMaxUnits];
};
void fast_save(fast_carried& carried);
void fast_restore(const fast_carried& carried);

}  // namespace vx
