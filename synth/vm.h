// The patch virtual machine: the signal stack, the operand cursor, the opcode tables and the
// constants shared with the units; vx_run_vm interprets every voice program for one frame.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "synth/opcodes.h"
#include "synth/render_state.h"
#include "synth/synth_object.h"

namespace vx {

// What a unit routine sees: the stack, the operand cursor, its voice and work area.
struct machine {
  double stack[kStackSize];
  int depth = 0;
  std::size_t opcode_pos = 0;
  std::size_t operand_pos = 0;
  float* voice = nullptr;   // the running voice's first word
  float* work = nullptr;    // the running unit's work area
  bool stereo = false;
  int left_behind = 0;      // values that voice programs left on the stack (0 for a sound patch)
};

// A push onto a full stack is dropped and a pop from an empty one yields 0, so that a
// malformed patch stays inside the stack.
inline void push(machine& m, double v) {
  if (m.depth < kStackSize) m.stack[m.depth++] = v;
}
inline double pop(machine& m) { return m.depth > 0 ? m.stack[--m.depth] : 0.0; }
inline double top(const machine& m) { return m.depth > 0 ? m.stack[m.depth - 1] : 0.0; }

// The next raw operand byte; 0 past the end of the stream.
inline std::uint8_t next_operand(machine& m) {
  const auto& s = render_state.song->patch_operands;
  return m.operand_pos < s.size() ? s[m.operand_pos++] : 0;
}

inline double param(const machine& m, int i) { return m.voice[kParamsFloat + i]; }

}  // namespace vx

using vx_unit_routine = void (*)(vx::machine&);

extern const vx_unit_routine vx_vm_jumptable[vx::kOpcodes];
// The transform counts of the opcode table, indexed by opcode − 1.
inline constexpr std::array<std::uint8_t, vx::kOpcodes> vx_vm_transformcounts = [] {
  std::array<std::uint8_t, vx::kOpcodes> counts{};
  for (int op = 1; op <= vx::kOpcodes; ++op) counts[op - 1] = vx::kOpcodeTable[op].transformed;
  return counts;
}();
// Visible to every unit as compile-time values, so that the fast engine folds them into its
// constant parameters (the arithmetic is the same).
inline constexpr std::uint32_t constants[8] = {
    0x3C000000,  // 1/128: parameter scale, note scale
    0x3F000000,  // 0.5: centre of bipolar values, flush offset
    0x3F7F0000,  // 255/256: pole of the DC blocker
    0x381F6230,  // cycles per sample at exponent 0 for lfo oscillators
    0x38C265DC,  // cycles per sample for note code 0
    0x80000000,  // divisor of the noise state (as a signed integer)
    0x3DAAAAAA,  // 1/12 (one ulp below): semitones to octaves
    0x00000018,  // 24: multiplier of the exponential parameter map
};

namespace vx {
constexpr float constant_float(int i) { return std::bit_cast<float>(constants[i]); }
constexpr std::int32_t constant_int(int i) { return std::int32_t(constants[i]); }
}  // namespace vx

// Runs all voice programs for one frame; the frame's mix is left in outputs[0..1]. Returns the
// machine as the last program left it (cursors at the ends of the streams for a sound patch).
vx::machine vx_run_vm();
