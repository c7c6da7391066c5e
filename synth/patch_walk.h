// The walk over a patch's two streams that the fast engine's decoder and the song check share:
// program by program, unit by unit, each unit with its opcode byte and its operand bytes as the
// opcode table counts them. It stops where the streams stop making sense and says why. Usable
// at compile time. (The interpreter reads the streams afresh at every frame, with a defined
// result for any bytes at all; it keeps its own loop for speed, vm.cpp.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "synth/opcodes.h"
#include "synth/song.h"
#include "synth/synth_object.h"

namespace vx {

struct walked_unit {
  int voice;           // its program
  int index;           // its place in the program
  std::uint8_t byte;   // its opcode byte, stereo flag included
  opcode op;
  std::span<const std::uint8_t> operands;  // transformed bytes, then raw bytes
};

enum class walk_end : std::uint8_t {
  complete,          // every program read up to its end byte
  stopped,           // a visitor stopped the walk
  missing_programs,  // the opcode stream ends before a program's end byte
  too_many_units,    // a program has more units than a voice has work areas
  unknown_opcode,    // an opcode number beyond the table
  operands_short,    // the operand stream ends inside a unit's operands
};

struct walk_result {
  walk_end end = walk_end::complete;
  int voice = -1, index = -1;  // where the walk ended, unless complete
  std::size_t opcode_bytes = 0, operand_bytes = 0;  // bytes read from each stream
};

// Calls unit(const walked_unit&) for every unit of programs 0 .. song.voices-1 and
// program_end(voice, units) at each program's end byte; a visitor that returns false stops the
// walk there.
template <class UnitVisit, class EndVisit>
constexpr walk_result walk_patch(const vx::song& song, UnitVisit unit, EndVisit program_end) {
  const std::span<const std::uint8_t> opcodes = song.patch_opcodes, operands = song.patch_operands;
  std::size_t opc = 0, opr = 0;
  for (int v = 0; v < song.voices; ++v) {
    for (int k = 0;; ++k) {
      if (opc >= opcodes.size()) return {walk_end::missing_programs, v, k, opc, opr};
      const std::uint8_t byte = opcodes[opc++];
      const int op = byte >> 1;
      if (op == 0) {
        if (!program_end(v, k)) return {walk_end::stopped, v, k, opc, opr};
        break;
      }
      if (k >= kUnitsPerVoice) return {walk_end::too_many_units, v, k, opc, opr};
      if (op > kOpcodes) return {walk_end::unknown_opcode, v, k, opc, opr};
      const std::size_t count = std::size_t(operand_bytes(op));
      if (opr + count > operands.size()) return {walk_end::operands_short, v, k, opc, opr};
      const walked_unit u{v, k, byte, opcode(op), operands.subspan(opr, count)};
      opr += count;
      if (!unit(u)) return {walk_end::stopped, v, k, opc, opr};
    }
  }
  return {walk_end::complete, -1, -1, opc, opr};
}

}  // namespace vx
