// Composes the uniform block from the track evaluation and the sync record.
#include "tracks/uniform_block.h"

#include <algorithm>
#include <span>

#include "tracks/syncbuf.h"

// Fills the first kTrackSlots floats from the tracks at row through the caller's cursor, then
// copies the sync record under the byte position in from kSyncSlot on.
uniform_block uniform_block_at(tracks::track_cursor& cursor, std::uint32_t position, float row) {
  uniform_block block;
  tracks::eval_tracks_at(cursor, row, std::span(block).first<tracks::kTrackSlots>());
  syncbuf_read_record(position, block.data() + show::kSyncSlot);
  return block;
}

// The same steps, but the sync floats come from sync_record, which must hold at least kSyncUnits
// of them.
uniform_block uniform_block_with_sync(tracks::track_cursor& cursor, float row, const float* sync_record) {
  uniform_block block;
  tracks::eval_tracks_at(cursor, row, std::span(block).first<tracks::kTrackSlots>());
  std::copy_n(sync_record, show::kSyncUnits, block.data() + show::kSyncSlot);
  return block;
}

// Evaluates on the show's shared track state instead of a cursor, with the row derived from the
// position.
uniform_block uniform_block_of_show(std::uint32_t position) {
  uniform_block block;
  tracks::eval_tracks(tracks::row_position(position), std::span(block).first<tracks::kTrackSlots>());
  syncbuf_read_record(position, block.data() + show::kSyncSlot);
  return block;
}
