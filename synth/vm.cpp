// The patch virtual machine: decodes both patch streams afresh at every frame, transforms each
// unit's parameters with its modulation ports and dispatches the unit routines by opcode.
#include "synth/vm.h"

#include <array>
#include <cmath>

#include "synth/units.h"

namespace vx {

namespace {

// The routine of each opcode; a new opcode without one is a compile error (-Werror=switch).
constexpr unit_routine routine(opcode op) {
  switch (op) {
    case kEnvelope: return op_envelope;
    case kSend: return op_send;
    case kOscillator: return op_oscillator;
    case kMulp: return op_mulp;
    case kNoise: return op_noise;
    case kFilter: return op_filter;
    case kAddp: return op_addp;
    case kPan: return op_pan;
    case kOutaux: return op_outaux;
    case kDelay: return op_delay;
    case kSync: return op_sync;
    case kPop: return op_pop;
    case kLoadnote: return op_loadnote;
    case kIn: return op_in;
    case kOut: return op_out;
  }
  return nullptr;
}

// Indexed by opcode number; entry 0, the end byte, has none.
constexpr auto kJumpTable = [] {
  std::array<unit_routine, kOpcodes + 1> table{};
  for (int op = 1; op <= kOpcodes; ++op) table[op] = routine(opcode(op));
  return table;
}();

// p_i := byte/128 + port i, rounded to float; the port is cleared.
void transform(machine& m, int count) {
  const auto& operands = rendering.song->patch_operands;
  const double scale = constant_float(kParamScale);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t b = m.operand_pos < operands.size() ? operands[m.operand_pos++] : 0;
    float& port = m.work[kPortsFloat + i];
    m.voice[kParamsFloat + i] = float(b * scale + double(port));
    port = 0.0f;
  }
}

// Consumes a unit's operand bytes without running it (units past the 63rd of a voice, unknown
// opcodes), so that the following units still find theirs.
void skip_operands(machine& m, int opcode) {
  if (opcode >= 1 && opcode <= kOpcodes)
    m.operand_pos += operand_bytes(opcode);
}

// The interpreter's loop; after_unit(m, voice, unit) is called after each unit has run.
template <class after_unit>
machine run_programs(after_unit after) {
  render_state& rs = rendering;
  const vx::song& song = *rs.song;
  machine m;
  rs.voices_left = song.voices < kVoiceSlots ? song.voices : kVoiceSlots;
  rs.voice = 0;
  rs.delay_ptr = 0;
  m.voice = voice_base(0);
  int unit = 0;
  while (rs.voices_left > 0) {
    const std::uint8_t byte = m.opcode_pos < song.patch_opcodes.size() ? song.patch_opcodes[m.opcode_pos] : 0;
    ++m.opcode_pos;
    const int opcode = byte >> 1;
    if (opcode == 0) {
      // A program that leaves values behind does not hand them to the next voice.
      m.left_behind += m.depth;
      m.depth = 0;
      ++rs.voice;
      m.voice = voice_base(rs.voice);
      unit = 0;
      --rs.voices_left;
      continue;
    }
    if (opcode > kOpcodes || unit >= kUnitsPerVoice) {
      skip_operands(m, opcode);
      ++unit;
      continue;
    }
    m.work = m.voice + std::size_t(unit + 1) * kBlockFloats;
    m.stereo = byte & 1;
    transform(m, kOpcodeTable[opcode].transformed);
    kJumpTable[opcode](m);
    after(m, rs.voice, unit);
    ++unit;
  }
  return m;
}

}  // namespace

machine run_vm() {
  return run_programs([](const machine&, int, int) {});
}

unit_place run_vm_watched() {
  unit_place first;
  const float* const outputs = synth_object + kOutputsFloat;
  run_programs([&](const machine& m, int voice, int unit) {
    if (first.voice >= 0) return;
    bool finite = true;
    for (int i = 0; i < m.depth; ++i) finite = finite && std::isfinite(float(m.stack[i]));
    for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(outputs[i]);
    if (!finite) first = {voice, unit};
  });
  return first;
}

}  // namespace vx
