// Test helper: the built-in patch streams decoded into instruments and units, read with the
// operand counts of the opcode table, so that tests can look at units by instrument and index.
#pragma once
#include <cstdint>
#include <vector>

#include "common/show_constants.h"
#include "synth/opcodes.h"
#include "synth/song.h"
#include "synth/builtin_song_tables.h"

namespace song_test {

struct DecodedUnit {
  std::uint8_t opcode_byte;
  std::vector<std::uint8_t> operands;  // transformed bytes, then raw bytes
  int opcode() const { return opcode_byte >> 1; }
};

using DecodedInstrument = std::vector<DecodedUnit>;

inline std::vector<DecodedInstrument> decode_patch() {
  std::vector<DecodedInstrument> out(1);
  std::size_t operand = 0;
  for (std::size_t i = 0; i < vx::kBuiltinPatchOpcodes.size(); ++i) {
    const std::uint8_t b = vx::kBuiltinPatchOpcodes[i];
    if ((b >> 1) == 0) {
      if (i + 1 < vx::kBuiltinPatchOpcodes.size()) out.emplace_back();
      continue;
    }
    DecodedUnit u{b, {}};
    for (int k = 0; k < vx::operand_bytes(b >> 1) && operand < vx::kBuiltinPatchOperands.size(); ++k)
      u.operands.push_back(vx::kBuiltinPatchOperands[operand++]);
    out.back().push_back(u);
  }
  return out;
}

inline const std::vector<DecodedInstrument>& patch() {
  static const std::vector<DecodedInstrument> decoded = decode_patch();
  return decoded;
}

// The note code at a song row of a track.
inline int note_code(int track, int row) {
  const int pattern = vx::kBuiltinTracks[std::size_t(show::kOrderPositions * track + row / show::kRowsPerPattern)];
  return vx::kBuiltinPatterns[std::size_t(show::kRowsPerPattern * pattern + row % show::kRowsPerPattern)];
}

// The first row at which track `track` starts a note, or -1.
inline int first_note_row(int track) {
  for (int row = 0; row < show::kRows; ++row)
    if (note_code(track, row) > vx::kNoteHold) return row;
  return -1;
}

}  // namespace song_test
