// The opcode table: every fact about an opcode that a reader of the patch streams needs (the
// parameter bytes the virtual machine transforms, the raw operand bytes the unit reads itself,
// the values it takes from and leaves on the signal stack, whether its opcode byte carries the
// stereo flag), the flags bytes of the oscillator and the filter, the signal stack's capacity
// and the delay's line count from its count byte. The interpreter, the fast engine's decoder,
// the song check, the song's builders and the tests all read these facts from here.
#pragma once
#include <cstdint>

namespace vx {

inline constexpr int kOpcodes = 15;
inline constexpr int kStackSize = 8;  // signal stack capacity

enum opcode : std::uint8_t {
  kEnvelope = 1, kSend, kOscillator, kMulp, kNoise, kFilter, kAddp, kPan, kOutaux, kDelay,
  kSync, kPop, kLoadnote, kIn, kOut,
};

struct opcode_info {
  std::uint8_t transformed;  // parameter bytes, transformed by the virtual machine into p0, p1, ...
  std::uint8_t raw;          // operand bytes after them that the unit reads itself
  std::uint8_t pops;         // values it takes from the signal stack
  std::uint8_t pushes;       // values it leaves there (a send that consumes its input leaves none)
  bool stereo;               // works on a pair: its opcode byte has the stereo flag (bit 0) set
};

// Indexed by opcode number; entry 0 is the end byte of a program.
inline constexpr opcode_info kOpcodeTable[kOpcodes + 1] = {
    {0, 0, 0, 0, false},  // 0: end of program
    {5, 0, 0, 1, false},  // envelope: attack, decay, sustain, release, gain
    {1, 2, 1, 1, false},  // send: amount; target word (2 bytes)
    {6, 1, 0, 1, false},  // oscillator: transpose, detune, phase, color, shape, gain; flags
    {0, 0, 2, 1, false},  // mulp
    {2, 0, 0, 1, false},  // noise: shape, gain
    {2, 1, 1, 1, false},  // filter: frequency, resonance; flags
    {0, 0, 2, 1, false},  // addp
    {1, 0, 1, 2, false},  // pan: panning
    {2, 0, 2, 0, true},   // outaux: outgain, auxgain
    {4, 2, 2, 2, true},   // delay: pregain, dry, feedback, damp; delay index, count byte
    {0, 0, 1, 1, false},  // sync
    {0, 0, 1, 0, false},  // pop
    {0, 0, 0, 1, false},  // loadnote
    {0, 1, 0, 2, true},   // in: channel byte
    {1, 0, 2, 0, true},   // out: gain
};

inline constexpr int kMaxParams = 6;  // the most parameters any unit has transformed

consteval bool table_holds_together() {
  for (int op = 1; op <= kOpcodes; ++op) {
    const opcode_info& i = kOpcodeTable[op];
    if (i.transformed > kMaxParams || i.pops > 2 || i.pushes > 2) return false;
  }
  return kOpcodeTable[kSend].raw == 2 && kOpcodeTable[kDelay].raw == 2;  // target word; index, count
}
static_assert(table_holds_together());

// The opcode byte of a unit: opcode number × 2, plus the stereo flag of the pair units.
constexpr std::uint8_t opcode_byte(opcode op) { return std::uint8_t(op << 1 | int(kOpcodeTable[op].stereo)); }
constexpr int operand_bytes(int op) { return kOpcodeTable[op].transformed + kOpcodeTable[op].raw; }

// Oscillator flags byte: exactly one waveform bit, and the lfo bit.
inline constexpr std::uint8_t kSine = 0x40, kTrisaw = 0x20, kPulse = 0x10, kWaveformBits = 0x70, kLfo = 0x08;
// Filter flags byte: the outputs summed into the result.
inline constexpr std::uint8_t kLowPass = 0x40, kBandPass = 0x20, kHighPass = 0x10, kFilterOutputBits = 0x70;

// Lines per channel from the delay's count byte k (signed): ceil(k/2) for 1..127, else 1.
constexpr int delay_lines(std::uint8_t count_byte) {
  const int k = std::int8_t(count_byte);
  return k <= 0 ? 1 : (k + 1) / 2;
}
// The count byte that asks for `lines` lines per channel.
constexpr std::uint8_t delay_count_byte(int lines) { return std::uint8_t(2 * lines - 1); }
static_assert(delay_lines(delay_count_byte(1)) == 1 && delay_lines(delay_count_byte(8)) == 8);
static_assert(delay_lines(0) == 1 && delay_lines(0x80) == 1 && delay_lines(2) == 1 && delay_lines(127) == 64);

}  // namespace vx
