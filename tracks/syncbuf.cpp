// The music sync buffer and its reader on the frame loop's side.
#include "tracks/syncbuf.h"
#include "tracks/syncbuf_writer.h"

#include <algorithm>
#include <atomic>

namespace {
float sync_records[show::kSyncRecords * show::kSyncUnits];
}  // namespace

const float (&syncbuf)[show::kSyncRecords * show::kSyncUnits] = sync_records;

std::span<float> syncbuf_writer() { return sync_records; }

std::uint32_t syncbuf_record_index(std::uint32_t play_position) {
  const std::uint32_t index = play_position >> show::kSyncShift;
  // Only the last frame-loop iteration can be past the song's end; it reads the last record.
  return std::min(index, std::uint32_t(show::kSyncRecords - 1));
}

void syncbuf_read_record(std::uint32_t play_position, float* out) {
  float* const record = sync_records + syncbuf_record_index(play_position) * show::kSyncUnits;
  for (int f = 0; f < show::kSyncUnits; ++f)
    out[f] = std::atomic_ref<float>(record[f]).load(std::memory_order_relaxed);
}

int syncbuf_rows_needed(std::uint32_t play_position) {
  const std::uint64_t frame = std::uint64_t(play_position >> show::kSyncShift) * show::kFramesPerSyncRecord;
  return int(std::min<std::uint64_t>(show::kRows, frame / show::kFramesPerRow + 1));
}
