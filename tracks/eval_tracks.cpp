// Evaluates the keyframe tracks with forward-only cursors, in double precision.
#include "tracks/eval_tracks.h"

#include "tracks/keytracks_format.h"

constinit tracks::keytracks_block keytracks = tracks::keytracks_initial;
constinit std::int32_t rowbases[show::kTrackCount] = {};

namespace {

using namespace tracks;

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

}  // namespace

void eval_tracks(float row, float* block) {
  std::uint8_t* const kt = keytracks.data();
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

void reset_tracks() {
  keytracks = keytracks_initial;
  for (std::int32_t& base : rowbases) base = 0;
}
