// Layout of the packed keyframe block: where its four arrays start, the interpolation types,
// and little-endian accessors that assume no alignment (the value array starts at an odd offset).
#pragma once
#include <cstdint>

#include "common/show_constants.h"

namespace tracks {

// The block, little-endian and packed:
//   uint16 key cursor per track | int16 row delta per key | uint8 type per key |
//   int16 value per key (1/256 steps) plus one trailing value read only by the very last key.
inline constexpr int kCursorsOffset = 0;
inline constexpr int kDeltasOffset = kCursorsOffset + 2 * show::kTrackCount;  // 56
inline constexpr int kTypesOffset = kDeltasOffset + 2 * show::kKeyCount;      // 430
inline constexpr int kValuesOffset = kTypesOffset + show::kKeyCount;          // 617
static_assert(kValuesOffset + 2 * (show::kKeyCount + 1) == show::kKeytracksBytes);

// How a key moves from its value to the next key's value; any other byte behaves as a step.
enum key_type : std::uint8_t {
  kStep = 0,    // holds the key's value
  kLinear = 1,  // t
  kSmooth = 2,  // t * t * (3 - 2t)
  kRamp = 3,    // t * t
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
