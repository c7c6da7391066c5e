// Composes the uniform block from the track evaluation and the sync record.
#include "tracks/uniform_block.h"

#include <algorithm>
#include <span>

#include "tracks/syncbuf.h"

uniform_block uniform_block_at(track_cursor& cursor, std::uint32_t position, float row) {
  uniform_block block;
  eval_tracks_at(cursor, row, std::span(block).first<kTrackSlots>());
  read_sync_record(position, block.data() + show::kSyncSlot);
  return block;
}

uniform_block uniform_block_with_sync(track_cursor& cursor, float row, const float* sync_record) {
  uniform_block block;
  eval_tracks_at(cursor, row, std::span(block).first<kTrackSlots>());
  std::copy_n(sync_record, show::kSyncUnits, block.data() + show::kSyncSlot);
  return block;
}

uniform_block show_uniform_block_at(std::uint32_t position) {
  uniform_block block;
  eval_tracks(row_position(position), std::span(block).first<kTrackSlots>());
  read_sync_record(position, block.data() + show::kSyncSlot);
  return block;
}
