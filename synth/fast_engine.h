// The fast engine: the patch decoded once into per-unit records, resting voices reduced to the
// work whose result can still be heard, and the power-of-two and sine calls cached or skipped
// where their result provably cannot change the output.
#pragma once
#include "synth/song.h"

// Decodes the song's patch; called when a song begins.
void vx_fast_begin(const vx_song& song);
// One frame over all voices, with the same effect on the sound and sync buffers as vx_run_vm.
void vx_fast_run_frame();
// Tells the engine that voice v was reset by a new note.
void vx_fast_voice_reset(int v);
