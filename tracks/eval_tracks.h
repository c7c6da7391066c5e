// The keyframe tracks at run time: the evaluator that fills the uniform block's row and track
// slots once per frame, and the state it advances (key cursors inside keytracks, row bases).
//
// Two ways to evaluate, one algorithm:
//   - the show's: eval_tracks(row, block), once per frame-loop iteration, on the show's own
//     state `keytracks` and `rowbases`, which only this evaluator writes. Its rows never
//     decrease, since the play position only grows.
//   - the tools': eval_tracks_at(cursor, row, block) on a track_cursor that the caller owns,
//     at any row in any order.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/show_constants.h"
#include "tracks/keytracks_data.h"
#include "tracks/slot_names.h"

namespace tracks {

// The row position of a play position (bytes): position / 38344 in double precision, rounded
// to float. The show's clock and the tools' frames both take their rows from here.
inline float row_position(std::uint32_t play_position) {
  return float(double(play_position) / double(show::kRowBytes));
}

// The play position (bytes) of a row position: row × 38344 bytes, the row kept within the song
// (0 to 1008), rounded down to a whole sample frame. The tools' frames and the studio's moves
// take their positions from here.
inline std::uint32_t row_play_position(float row) {
  const double bytes = std::clamp(double(row), 0.0, double(show::kRows)) * show::kRowBytes;
  return std::uint32_t(bytes) / show::kBytesPerFrame * show::kBytesPerFrame;
}

// The seconds of a play position.
inline double position_seconds(std::uint32_t play_position) {
  return double(play_position) / show::kBytesPerFrame / show::kSampleRate;
}

// The show's keyframe block; it starts with the key cursors, which eval_tracks advances.
// Starts as keytracks_initial.
extern const keytracks_block& keytracks;

// The show's start row of each track's current key.
extern const std::int32_t (&rowbases)[show::kKeyframeTracks];

// The slots the evaluator writes, the start of the uniform block: the row position and the
// tracks (slot_names.h lays them out). A uniform block gives them as
// std::span(block).first<kTrackSlots>().
inline constexpr std::size_t kTrackSlots = show::kSyncSlot;
using track_slots = std::span<float, kTrackSlots>;

// Writes row into block[show::kRowSlot] and track i at row into block[show::kFirstTrackSlot + i],
// for every track, advancing the show's state. Each track's cursor only moves forward, past
// every key that ends before the row; past its last key a track holds that key's value.
//
// Rows are meant never to decrease from one call to the next. A row below an earlier one is
// evaluated on each track's current key as it stands: the evaluator neither steps back nor
// re-bases, so a row before that key's start gives t below 0, the key's curve extended
// backwards. Evaluating rows in any order is the tools' path, eval_tracks_at.
void eval_tracks(float row, track_slots block);

// An evaluation state owned by its caller: a keyframe block of its own (cursors first, then
// the track data, which a caller may change), where each track's keys start, and its row bases.
// Starts as the show's state does, on the built-in keys or on a block packed from other keys.
struct track_cursor {
  track_cursor();
  explicit track_cursor(std::span<const std::uint8_t> block);  // as pack_keys gives it

  std::vector<std::uint8_t> keytracks;
  std::array<int, show::kKeyframeTracks + 1> track_starts{};  // first key of each track, then the key count
  std::int32_t rowbases[show::kKeyframeTracks] = {};
  float last_row = 0.0f;  // the row of the previous call
};

// As eval_tracks, on `cursor`, at any row in any order: a row below the previous call's row
// first puts the cursor back to its start (keeping the block's track data), and the evaluation
// goes forward from there. The result is what the show gives at that row, played from row 0.
void eval_tracks_at(track_cursor& cursor, float row, track_slots block);

}  // namespace tracks
