// The patch virtual machine: the signal stack and the operand cursor shared with the units;
// vx::run_vm interprets every voice program for one frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "synth/opcodes.h"
#include "synth/render.h"
#include "synth/render_state.h"
#include "synth/unit_constants.h"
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
  const auto& s = rendering.song->patch_operands;
  return m.operand_pos < s.size() ? s[m.operand_pos++] : 0;
}

inline double param(const machine& m, int i) { return m.voice[kParamsFloat + i]; }

using unit_routine = void (*)(machine&);

// Runs all voice programs for one frame; the frame's mix is left in outputs[0..1]. Returns the
// machine as the last program left it (cursors at the ends of the streams for a sound patch).
machine run_vm();

// run_vm, looking after each unit at the values on the signal stack and in outputs[0..3]:
// returns the first unit after which one of them is not finite (as the float it becomes when
// stored), or none. For finding where a song goes wrong; the frame is the same as run_vm's.
unit_place run_vm_watched();

}  // namespace vx
