// The uniform block a frame is drawn with, composed in one place for the show, the tools, the
// web page and the studio: the row position, the keyframe tracks at that row, and the music's
// sync record under the play position (tracks/slot_names.h lays them out).
#pragma once
#include <array>
#include <cstdint>

#include "common/show_constants.h"
#include "tracks/eval_tracks.h"

using uniform_block = std::array<float, show::kUniformSlots>;

// The block at a play position (bytes) and row position, on a cursor the caller owns (any
// position, in any order). The sync record under the position must be written.
uniform_block uniform_block_at(tracks::track_cursor& cursor, std::uint32_t position, float row);

// The same at the play position's own row position, as the show's clock gives it.
inline uniform_block uniform_block_at(tracks::track_cursor& cursor, std::uint32_t position) {
  return uniform_block_at(cursor, position, tracks::row_position(position));
}

// The block at a row position with the sync record given (four floats): for a player that reads
// another pair of sound and sync buffers than the synthesizer's own.
uniform_block uniform_block_with_sync(tracks::track_cursor& cursor, float row, const float* sync_record);

// The show's block at a play position, on the show's own track state (eval_tracks): positions
// never decrease from one call to the next.
uniform_block uniform_block_of_show(std::uint32_t position);
