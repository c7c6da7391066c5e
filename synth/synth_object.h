// The layout of the synthesizer's whole state: one zero-initialised static block with a fixed
// byte layout (header with the output and aux pairs, 32 voice slots, the delay workspace of line
// records), and the helpers that address its words. The block itself is the synthesizer's own
// (render_state.h); others read it through vx::state_words (render.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

inline constexpr std::size_t kObjectBytes = 9568752;
inline constexpr std::size_t kObjectFloats = kObjectBytes / 4;
inline constexpr std::size_t kBlockBytes = 64;
inline constexpr std::size_t kBlockFloats = kBlockBytes / 4;
inline constexpr std::size_t kOutputsFloat = 32 / 4;          // outputs[0..3]
inline constexpr std::size_t kVoicesFloat = 64 / 4;           // first voice slot
inline constexpr int kVoiceSlots = 32;
inline constexpr std::size_t kVoiceBytes = 4096;
inline constexpr std::size_t kVoiceFloats = kVoiceBytes / 4;
inline constexpr int kUnitsPerVoice = 63;
inline constexpr std::size_t kParamsFloat = 8 / 4;            // p0.. in the voice header
inline constexpr std::size_t kPortsFloat = 32 / 4;            // ports in a work area
inline constexpr int kPorts = 8;

// Delay workspace: line records of a 12-byte head and a 65,536-sample ring, starting 8 bytes
// before the end of the voice slots; 36 records and a trailing 8 bytes fill the block.
inline constexpr std::size_t kDelayFloat = 131128 / 4;
inline constexpr std::size_t kRingSize = 65536;
inline constexpr std::size_t kLineFloats = 3 + kRingSize;     // 262,156 bytes
inline constexpr int kLineRecords = 36;
inline constexpr std::size_t kLineDcIn = 0, kLineDcOut = 1, kLineDamp = 2, kLineRing = 3;

static_assert(kVoicesFloat * 4 + kVoiceSlots * kVoiceBytes == kDelayFloat * 4 + 8);
static_assert(kDelayFloat + kLineRecords * kLineFloats + 2 == kObjectFloats);

// Voice header words. A new note clears the voice slot from kNoteClearedFloat to its end.
inline constexpr std::size_t kNoteWord = 0, kSustainWord = 1, kNoteClearedFloat = kSustainWord + 1;

}  // namespace vx

namespace vx {

constexpr std::size_t voice_offset(int v) { return kVoicesFloat + std::size_t(v) * kVoiceFloats; }
constexpr std::size_t line_offset(int r) { return kDelayFloat + std::size_t(r) * kLineFloats; }

// The integer words (note, sustain word, envelope stage) share the float block.
inline std::int32_t load_int(const float* word) {
  std::int32_t v;
  std::memcpy(&v, word, 4);
  return v;
}
inline void store_int(float* word, std::int32_t v) { std::memcpy(word, &v, 4); }

}  // namespace vx
