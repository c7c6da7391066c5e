// Evaluates the keyframe tracks with forward-only cursors, in double precision.
#include "tracks/eval_tracks.h"

#include <cstring>

#include "tracks/keytracks_format.h"

namespace {

using namespace tracks;

// The show's state, written by eval_tracks alone.
constinit keytracks_block show_keytracks = keytracks_initial;
constinit std::int32_t show_rowbases[show::kTrackCount] = {};

// One past each track's last key: the next track's first key, or the key count.
constexpr std::array<int, show::kTrackCount> track_ends() {
  std::array<int, show::kTrackCount> ends{};
  for (int i = 0; i + 1 < show::kTrackCount; ++i)
    ends[i] = load_u16(&keytracks_initial[kCursorsOffset + 2 * (i + 1)]);
  ends[show::kTrackCount - 1] = show::kKeyCount;
  return ends;
}
constexpr std::array<int, show::kTrackCount> kTrackEnds = track_ends();

double shaped_fraction(std::uint8_t type, double t) {
  switch (type) {
    case kLinear: return t;
    case kSmooth: return t * t * (3.0 - 2.0 * t);
    case kRamp: return t * t;
    default: return 0.0;
  }
}

// The evaluator on a keyframe block `kt` (cursors advanced in place) and its row bases.
void evaluate(std::uint8_t* kt, std::int32_t* rowbases, float row, float* block) {
  const double r = row;
  block[0] = row;
  for (int i = 0; i < show::kTrackCount; ++i) {
    std::uint8_t* const cursor = kt + kCursorsOffset + 2 * i;
    int k = load_u16(cursor);
    std::int32_t base = rowbases[i];
    // Pass every key that ends before the row (a row on a key's end stays on it, t = 1). The
    // last key is never passed, whatever the row.
    int delta = load_i16(kt + kDeltasOffset + 2 * k);
    while (delta < r - base && k + 1 < kTrackEnds[i]) {
      base += delta;
      ++k;
      delta = load_i16(kt + kDeltasOffset + 2 * k);
    }
    store_u16(cursor, std::uint16_t(k));
    rowbases[i] = base;

    const double t = (r - base) / delta;
    const double s = shaped_fraction(kt[kTypesOffset + k], t);
    const double a = load_i16(kt + kValuesOffset + 2 * k) / kValueScale;
    const double b = load_i16(kt + kValuesOffset + 2 * (k + 1)) / kValueScale;
    block[i + 1] = float(a + s * (b - a));
  }
}

}  // namespace

const keytracks_block& keytracks = show_keytracks;
const std::int32_t (&rowbases)[show::kTrackCount] = show_rowbases;

void eval_tracks(float row, float* block) { evaluate(show_keytracks.data(), show_rowbases, row, block); }

void eval_tracks_at(track_cursor& cursor, float row, float* block) {
  if (!(row >= cursor.last_row)) {  // a decreasing row (or a NaN on either side)
    std::memcpy(cursor.keytracks.data() + kCursorsOffset, keytracks_initial.data() + kCursorsOffset,
                2 * show::kTrackCount);
    for (std::int32_t& base : cursor.rowbases) base = 0;
  }
  cursor.last_row = row;
  evaluate(cursor.keytracks.data(), cursor.rowbases, row, block);
}
