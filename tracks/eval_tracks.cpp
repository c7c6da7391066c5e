// Evaluates the keyframe tracks with forward-only cursors, in double precision.
#include "tracks/eval_tracks.h"

#include "tracks/keytracks_format.h"

namespace tracks {

namespace {

// The show's state, written by eval_tracks alone.
constinit keytracks_block show_keytracks = keytracks_initial;
constinit std::int32_t show_rowbases[show::kKeyframeTracks] = {};

// Each track's first key, read from a block's initial cursors, then the key count.
using track_starts = std::array<int, show::kKeyframeTracks + 1>;
constexpr track_starts starts_of(const std::uint8_t* block, int key_count) {
  track_starts starts{};
  for (int i = 0; i < show::kKeyframeTracks; ++i) starts[std::size_t(i)] = load_u16(block + kCursorsOffset + 2 * i);
  starts[show::kKeyframeTracks] = key_count;
  return starts;
}
constexpr track_starts kBuiltinStarts = starts_of(keytracks_initial.data(), kKeyCount);

double shaped_fraction(std::uint8_t type, double t) {
  switch (type) {
    case kLinear: return t;
    case kSmooth: return t * t * (3.0 - 2.0 * t);
    case kRamp: return t * t;
    default: return 0.0;
  }
}

// The evaluator on a keyframe block `kt` (cursors advanced in place) whose tracks start at
// `starts`, and its row bases.
void evaluate(std::uint8_t* kt, const track_starts& starts, std::int32_t* rowbases, float row, track_slots block) {
  const int key_count = starts[show::kKeyframeTracks];
  const std::uint8_t* const types = kt + types_offset(key_count);
  const std::uint8_t* const values = kt + values_offset(key_count);
  const double r = row;
  block[std::size_t(show::kRowSlot)] = row;
  for (int i = 0; i < show::kKeyframeTracks; ++i) {
    std::uint8_t* const cursor = kt + kCursorsOffset + 2 * i;
    const int end = starts[std::size_t(i) + 1];
    int k = load_u16(cursor);
    std::int32_t base = rowbases[i];
    // Pass every key that ends before the row (a row on a key's end stays on it, t = 1). The
    // last key is never passed, whatever the row.
    int delta = load_i16(kt + kDeltasOffset + 2 * k);
    while (delta < r - base && k + 1 < end) {
      base += delta;
      ++k;
      delta = load_i16(kt + kDeltasOffset + 2 * k);
    }
    store_u16(cursor, std::uint16_t(k));
    rowbases[i] = base;

    const double t = (r - base) / delta;
    const double s = shaped_fraction(types[k], t);
    const double a = load_i16(values + 2 * k) / kValueScale;
    const double b = load_i16(values + 2 * (k + 1)) / kValueScale;
    block[std::size_t(show::kFirstTrackSlot + i)] = float(a + s * (b - a));
  }
}

}  // namespace

const keytracks_block& keytracks = show_keytracks;
const std::int32_t (&rowbases)[show::kKeyframeTracks] = show_rowbases;

void eval_tracks(float row, track_slots block) {
  evaluate(show_keytracks.data(), kBuiltinStarts, show_rowbases, row, block);
}

track_cursor::track_cursor() : track_cursor(keytracks_initial) {}

track_cursor::track_cursor(std::span<const std::uint8_t> block)
    : keytracks(block.begin(), block.end()),
      track_starts(starts_of(block.data(), block_key_count(int(block.size())))) {}

void eval_tracks_at(track_cursor& cursor, float row, track_slots block) {
  if (!(row >= cursor.last_row)) {  // a decreasing row (or a NaN on either side)
    for (int i = 0; i < show::kKeyframeTracks; ++i)
      store_u16(cursor.keytracks.data() + kCursorsOffset + 2 * i, std::uint16_t(cursor.track_starts[std::size_t(i)]));
    for (std::int32_t& base : cursor.rowbases) base = 0;
  }
  cursor.last_row = row;
  evaluate(cursor.keytracks.data(), cursor.track_starts, cursor.rowbases, row, block);
}

}  // namespace tracks
