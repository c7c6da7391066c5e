// The opcode numbers and what each opcode takes: transformed parameters, raw operand bytes and
// signal stack values; the signal stack's capacity; the delay's line count from its count byte.
#pragma once
#include <cstdint>

namespace vx {

inline constexpr int kOpcodes = 15;
inline constexpr int kStackSize = 8;  // signal stack capacity

enum opcode : std::uint8_t {
  kEnvelope = 1, kSend, kOscillator, kMulp, kNoise, kFilter, kAddp, kPan, kOutaux, kDelay,
  kSync, kPop, kLoadnote, kIn, kOut,
};

// Indexed by opcode − 1.
inline constexpr std::uint8_t kTransformCounts[kOpcodes] = {5, 1, 6, 0, 2, 2, 0, 1, 2, 4, 0, 0, 0, 0, 1};
inline constexpr std::uint8_t kRawCounts[kOpcodes] = {0, 2, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0};
inline constexpr std::uint8_t kPops[kOpcodes] = {0, 1, 0, 2, 0, 1, 2, 1, 2, 2, 1, 1, 0, 0, 2};
inline constexpr std::uint8_t kPushes[kOpcodes] = {1, 1, 1, 1, 1, 1, 1, 2, 0, 2, 1, 0, 1, 2, 0};  // send: 0 when it consumes

// Lines per channel from the count byte k (signed): ceil(k/2) for 1..127, else 1.
constexpr int delay_lines(std::uint8_t count_byte) {
  const int k = std::int8_t(count_byte);
  return k <= 0 ? 1 : (k + 1) / 2;
}

}  // namespace vx
