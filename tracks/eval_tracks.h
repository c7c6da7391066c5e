// The keyframe tracks at run time: the evaluator that fills uniform slots 0..28 once per frame,
// and the state it advances (key cursors inside keytracks, row bases).
#pragma once
#include <cstdint>

#include "common/show_constants.h"
#include "tracks/keytracks_data.h"

// The keyframe block; its first 56 bytes are the key cursors, which the evaluator advances.
// Starts as tracks::keytracks_initial.
extern tracks::keytracks_block keytracks;

// Start row of each track's current key.
extern std::int32_t rowbases[show::kTrackCount];

// Writes row into block[0] and track i at row into block[i + 1], for i = 0..27. The cursors
// only move forward, so rows must not decrease from one call to the next; past its last key a
// track holds that key's value.
void eval_tracks(float row, float* block);

// Puts the cursors and row bases back to their start, so the show can be evaluated again from
// row 0 (tools and tests).
void reset_tracks();
