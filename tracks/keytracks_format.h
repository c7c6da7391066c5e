// Layout of the packed keyframe block: where its four arrays start for a given key count, the
// interpolation types, and little-endian accessors that assume no alignment (the value array
// starts at an odd offset).
#pragma once
#include <cstdint>

#include "tracks/slot_names.h"

namespace tracks {

// The block, little-endian and packed:
//   uint16 key cursor per track | int16 row delta per key | uint8 type per key |
//   int16 value per key (1/256 steps) plus one trailing value read only by the very last key.
inline constexpr int kCursorsOffset = 0;
inline constexpr int kDeltasOffset = kCursorsOffset + 2 * show::kKeyframeTracks;
constexpr int types_offset(int key_count) { return kDeltasOffset + 2 * key_count; }
constexpr int values_offset(int key_count) { return types_offset(key_count) + key_count; }
constexpr int block_bytes(int key_count) { return values_offset(key_count) + 2 * (key_count + 1); }
// The key count of a block of this many bytes, or -1 when no key count gives that size.
constexpr int block_key_count(int bytes) {
  const int rest = bytes - kDeltasOffset - 2;
  return rest >= 0 && rest % 5 == 0 ? rest / 5 : -1;
}

// How a key moves from its value to the next key's value; any other byte behaves as a step.
enum key_type : std::uint8_t {
  kStep = 0,    // holds the key's value
  kLinear = 1,  // t
  kSmooth = 2,  // t * t * (3 - 2t)
  kRamp = 3,    // t * t
};

// One key: {rows to the next key of its track, how it moves there, value in 1/256 steps}.
struct key {
  std::int16_t delta;
  key_type type;
  std::int16_t value;
};

// Row delta of every track's last key: it holds its value far beyond the song's end.
inline constexpr std::int16_t kHoldRows = 32767;
// Key values are fixed point with this many steps per unit.
inline constexpr double kValueScale = 256.0;

constexpr std::uint16_t load_u16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
constexpr std::int16_t load_i16(const std::uint8_t* p) { return std::int16_t(load_u16(p)); }
constexpr void store_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v & 0xff);
  p[1] = std::uint8_t(v >> 8);
}

}  // namespace tracks
