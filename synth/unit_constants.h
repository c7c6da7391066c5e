// The eight constants the units' arithmetic shares, by name. They are compile-time values, so
// that the fast engine folds them into its constant parameters (the arithmetic is the same).
#pragma once
#include <bit>
#include <cstdint>

namespace vx {

enum unit_constant : int {
  kParamScale,     // 1/128: parameter scale, note scale
  kHalf,           // 0.5: centre of bipolar values, flush offset
  kDcPole,         // 255/256: pole of the DC blocker
  kLfoRate,        // cycles per sample at exponent 0 for lfo oscillators
  kNoteRate,       // cycles per sample for note code 0
  kNoiseDivisor,   // divisor of the noise state (as a signed integer)
  kTwelfth,        // 1/12 (one ulp below): semitones to octaves
  kExpMultiplier,  // 24: multiplier of the exponential parameter map
};

inline constexpr std::uint32_t kUnitConstants[8] = {
    0x3C000000, 0x3F000000, 0x3F7F0000, 0x381F6230, 0x38C265DC, 0x80000000, 0x3DAAAAAA, 0x00000018,
};

constexpr float constant_float(unit_constant c) { return std::bit_cast<float>(kUnitConstants[c]); }
constexpr std::int32_t constant_int(unit_constant c) { return std::int32_t(kUnitConstants[c]); }

}  // namespace vx
