// The patch virtual machine: decodes both patch streams afresh at every frame, transforms each
// unit's parameters with its modulation ports and dispatches the unit routines by opcode.
#include "synth/vm.h"

#include <array>
#include <cmath>

#include "synth/units.h"

namespace {

// The routine of each opcode; a new opcode without one is a compile error (-Werror=switch).
constexpr vx_unit_routine routine(vx::opcode op) {
  switch (op) {
    case vx::kEnvelope: return vx_op_envelope;
    case vx::kSend: return vx_op_send;
    case vx::kOscillator: return vx_op_oscillator;
    case vx::kMulp: return vx_op_mulp;
    case vx::kNoise: return vx_op_noise;
    case vx::kFilter: return vx_op_filter;
    case vx::kAddp: return vx_op_addp;
    case vx::kPan: return vx_op_pan;
    case vx::kOutaux: return vx_op_outaux;
    case vx::kDelay: return vx_op_delay;
    case vx::kSync: return vx_op_sync;
    case vx::kPop: return vx_op_pop;
    case vx::kLoadnote: return vx_op_loadnote;
    case vx::kIn: return vx_op_in;
    case vx::kOut: return vx_op_out;
  }
  return nullptr;
}

// Indexed by opcode number; entry 0, the end byte, has none.
constexpr auto kJumpTable = [] {
  std::array<vx_unit_routine, vx::kOpcodes + 1> table{};
  for (int op = 1; op <= vx::kOpcodes; ++op) table[op] = routine(vx::opcode(op));
  return table;
}();

// p_i := byte/128 + port i, rounded to float; the port is cleared.
void transform(vx::machine& m, int count) {
  const auto& operands = render_state.song->patch_operands;
  const double scale = vx::constant_float(vx::kParamScale);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t b = m.operand_pos < operands.size() ? operands[m.operand_pos++] : 0;
    float& port = m.work[vx::kPortsFloat + i];
    m.voice[vx::kParamsFloat + i] = float(b * scale + double(port));
    port = 0.0f;
  }
}

// Consumes a unit's operand bytes without running it (units past the 63rd of a voice, unknown
// opcodes), so that the following units still find theirs.
void skip_operands(vx::machine& m, int opcode) {
  if (opcode >= 1 && opcode <= vx::kOpcodes)
    m.operand_pos += vx::operand_bytes(opcode);
}

// The interpreter's loop; after_unit(m, voice, unit) is called after each unit has run.
template <class after_unit>
vx::machine run_programs(after_unit after) {
  vx_render_state& rs = render_state;
  const vx_song& song = *rs.song;
  vx::machine m;
  rs.voices_left = song.voices < vx::kVoiceSlots ? song.voices : vx::kVoiceSlots;
  rs.voice = 0;
  rs.delay_ptr = 0;
  m.voice = vx::voice_base(0);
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
      m.voice = vx::voice_base(rs.voice);
      unit = 0;
      --rs.voices_left;
      continue;
    }
    if (opcode > vx::kOpcodes || unit >= vx::kUnitsPerVoice) {
      skip_operands(m, opcode);
      ++unit;
      continue;
    }
    m.work = m.voice + std::size_t(unit + 1) * vx::kBlockFloats;
    m.stereo = byte & 1;
    transform(m, vx::kOpcodeTable[opcode].transformed);
    kJumpTable[opcode](m);
    after(m, rs.voice, unit);
    ++unit;
  }
  return m;
}

}  // namespace

vx::machine vx_run_vm() {
  return run_programs([](const vx::machine&, int, int) {});
}

vx_unit_place vx_run_vm_watched() {
  vx_unit_place first;
  const float* const outputs = synth_object + vx::kOutputsFloat;
  run_programs([&](const vx::machine& m, int voice, int unit) {
    if (first.voice >= 0) return;
    bool finite = true;
    for (int i = 0; i < m.depth; ++i) finite = finite && std::isfinite(float(m.stack[i]));
    for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(outputs[i]);
    if (!finite) first = {voice, unit};
  });
  return first;
}
