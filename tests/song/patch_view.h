// Test helper: the built-in patch streams decoded into instruments and units, read with the
// operand counts of the opcode table, so that tests can look at units by instrument and index.
#pragma once
#include <cstdint>
#include <vector>

#include "synth/opcodes.h"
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
  for (std::size_t i = 0; i < vx_patch_opcodes.size(); ++i) {
    const std::uint8_t b = vx_patch_opcodes[i];
    if ((b >> 1) == 0) {
      if (i + 1 < vx_patch_opcodes.size()) out.emplace_back();
      continue;
    }
    DecodedUnit u{b, {}};
    for (int k = 0; k < vx::operand_bytes(b >> 1) && operand < vx_patch_operands.size(); ++k)
      u.operands.push_back(vx_patch_operands[operand++]);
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
  const int pattern = vx_tracks[63 * track + row / 16];
  return vx_patterns[16 * pattern + row % 16];
}

}  // namespace song_test
