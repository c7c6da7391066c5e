// Validation of a song's patch and arrangement (constexpr, so that tests can check tables at compile time):
// stream lengths, operand counts, signal stack depths, send targets, oscillator and filter
// operands, delay line allocation and order-list entries. The first fault found is reported
// with the instrument and unit it belongs to; the song file's reader (song_text.h) reports it
// at the unit's line, for introtool, the studio and the build's generator alike.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/show_constants.h"
#include "synth/opcodes.h"
#include "synth/patch_walk.h"
#include "synth/send_target.h"
#include "synth/song.h"
#include "synth/synth_object.h"

namespace song_check {

enum class fault_kind {
  none,
  too_many_voices,           // more programs than synth_object has voice slots
  missing_programs,          // the opcode stream ends before every voice's end byte
  extra_opcode_bytes,        // bytes follow the last voice's end byte
  operands_short,            // the operand stream ends inside a unit's operands
  extra_operand_bytes,       // operand bytes are left over after the last unit
  unknown_opcode,            // opcode number above 15
  stereo_flag,               // stereo flag not set exactly on the pair units
  too_many_units,            // more units than a voice has work areas
  stack_underflow,           // a unit takes more values than the stack holds
  stack_overflow,            // the stack would grow beyond its capacity
  stack_not_empty,           // a program ends with values left on the stack
  parameter_above_one,       // a transformed parameter byte above 128
  send_not_to_a_port,        // a send aimed at a header, a missing unit or beyond the outputs
  send_port_not_consumed,    // a send port at or above the target unit's transform count
  send_to_waveform,          // a send into a parameter no send may reach (opcodes.h: an oscillator's
                             // color or shape, a noise shape)
  oscillator_waveform,       // an oscillator flags byte without exactly one waveform bit
  waveform_color,            // a sine or trisaw color of 0
  waveshaper_shape,          // an oscillator or noise shape of 0 or at or above 1
  filter_output,             // a filter flags byte that selects no output
  delay_lengths,             // delay index + 2 × lines beyond the delay length table
  delay_line_records,        // the delays take other than the workspace's line records
  in_channel,                // an in unit on a channel other than 0 or 2
  sync_units,                // the patch holds other than one sync unit per record field
  order_entry,               // an order list names a pattern that does not exist
};

// Where a fault lies: instrument (voice) and unit index; -1 where the fault is not one unit's.
// For order_entry, instrument is the track and unit the order position.
struct finding {
  fault_kind fault = fault_kind::none;
  int instrument = -1;
  int unit = -1;
  constexpr bool operator==(const finding&) const = default;
};

// Opcode number of every unit of every voice, gathered before the units are checked so that
// global sends can be checked against the units of later voices.
struct unit_map {
  std::array<std::array<std::uint8_t, vx::kUnitsPerVoice>, vx::kVoiceSlots> opcode{};
  std::array<int, vx::kVoiceSlots> units{};
};

constexpr unit_map map_units(const vx::song& s) {
  unit_map map;
  std::size_t pos = 0;
  for (int v = 0; v < s.voices; ++v) {
    int k = 0;
    while (pos < s.patch_opcodes.size() && (s.patch_opcodes[pos] >> 1) != 0) {
      if (k < vx::kUnitsPerVoice) map.opcode[v][k] = s.patch_opcodes[pos] >> 1;
      ++k;
      ++pos;
    }
    map.units[v] = k;
    ++pos;
  }
  return map;
}

// The fault, if any, of a send's target word, sent from voice v. The four output words are
// targets as good as ports, as they are for the fast engine's decoder (patch_decode.h).
constexpr fault_kind check_send_target(const unit_map& map, const vx::song& s, int v, int word) {
  const vx::send_target t = vx::locate_send_target(std::uint16_t(word), v);
  if (t.kind == vx::send_target::output) return fault_kind::none;
  if (t.kind != vx::send_target::port || t.voice >= s.voices || t.unit >= map.units[t.voice] ||
      t.unit >= vx::kUnitsPerVoice)
    return fault_kind::send_not_to_a_port;
  const int opcode = map.opcode[t.voice][t.unit];
  if (opcode > vx::kOpcodes || t.index >= vx::kOpcodeTable[opcode].transformed) return fault_kind::send_port_not_consumed;
  if (!vx::send_may_reach(opcode, t.index)) return fault_kind::send_to_waveform;
  return fault_kind::none;
}

// Where check_operands finds the operands it looks at, by name from the opcode table.
inline constexpr int kOscillatorColor = vx::param_index(vx::kOscillator, "color");
inline constexpr int kOscillatorShape = vx::param_index(vx::kOscillator, "shape");
inline constexpr int kOscillatorWave = vx::raw_index(vx::kOscillator);
inline constexpr int kNoiseShape = vx::param_index(vx::kNoise, "shape");
inline constexpr int kFilterOutputs = vx::raw_index(vx::kFilter);
inline constexpr int kInChannel = vx::raw_index(vx::kIn);
inline constexpr int kSendWord = vx::raw_index(vx::kSend);          // low byte, then high byte
inline constexpr int kDelayFirstLength = vx::raw_index(vx::kDelay);  // then the count byte
static_assert(kOscillatorColor >= 0 && kOscillatorShape >= 0 && kNoiseShape >= 0);

// Whether a waveshaper's shape byte is one the song may hold: 1 to 127 (at 0 and at 1.0 its
// curve degenerates: silence, or a step).
constexpr bool shape_usable(int shape) { return shape > 0 && shape < vx::kParamMax; }

// The fault, if any, of one unit's operand bytes (transformed ones at op[0..], raw after them).
constexpr fault_kind check_operands(int opcode, const std::uint8_t* op) {
  const int transformed = vx::kOpcodeTable[opcode].transformed;
  for (int i = 0; i < transformed; ++i)
    if (op[i] > vx::kParamMax) return fault_kind::parameter_above_one;
  if (opcode == vx::kOscillator) {
    const int waveforms = op[kOscillatorWave] & vx::kWaveformBits;
    if (waveforms != vx::kSine && waveforms != vx::kTrisaw && waveforms != vx::kPulse) return fault_kind::oscillator_waveform;
    if (waveforms != vx::kPulse && op[kOscillatorColor] == 0) return fault_kind::waveform_color;
    if (!shape_usable(op[kOscillatorShape])) return fault_kind::waveshaper_shape;
  }
  if (opcode == vx::kNoise && !shape_usable(op[kNoiseShape])) return fault_kind::waveshaper_shape;
  if (opcode == vx::kFilter && (op[kFilterOutputs] & vx::kFilterOutputBits) == 0) return fault_kind::filter_output;
  if (opcode == vx::kIn && op[kInChannel] != vx::kMainPair && op[kInChannel] != vx::kAuxPair) return fault_kind::in_channel;
  return fault_kind::none;
}

// Walks the patch as the virtual machine reads it and returns the first fault.
constexpr finding check_patch(const vx::song& s, int workspace_records) {
  if (s.voices > vx::kVoiceSlots) return {fault_kind::too_many_voices, vx::kVoiceSlots, -1};
  const unit_map map = map_units(s);
  int line_records = 0, syncs = 0, depth = 0;
  finding found;
  const auto unit = [&](const vx::walked_unit& u) {
    const int v = u.voice, k = u.index;
    const std::uint8_t* op = u.operands.data();
    const vx::opcode_info& shape = vx::kOpcodeTable[u.op];
    fault_kind f = bool(u.byte & 1) != shape.stereo ? fault_kind::stereo_flag : check_operands(u.op, op);
    if (f == fault_kind::none && depth < shape.pops) f = fault_kind::stack_underflow;
    int pushes = shape.pushes;
    if (f == fault_kind::none && u.op == vx::kSend) {
      const int word = op[kSendWord] | op[kSendWord + 1] << 8;
      f = check_send_target(map, s, v, word);
      if (word & vx::kSendConsume) pushes = 0;
    }
    depth += pushes - shape.pops;
    if (f == fault_kind::none && depth > vx::kStackSize) f = fault_kind::stack_overflow;
    if (f == fault_kind::none && u.op == vx::kDelay) {
      const int lines = vx::delay_lines(op[kDelayFirstLength + 1]);
      line_records += 2 * lines;
      if (op[kDelayFirstLength] + 2 * lines > int(s.delay_times.size())) f = fault_kind::delay_lengths;
      else if (line_records > workspace_records) f = fault_kind::delay_line_records;
    }
    if (u.op == vx::kSync) ++syncs;
    found = {f, v, k};
    return f == fault_kind::none;
  };
  const auto program_end = [&](int v, int units) {
    if (depth != 0) found = {fault_kind::stack_not_empty, v, units - 1};
    depth = 0;
    return found.fault == fault_kind::none;
  };
  const vx::walk_result walk = vx::walk_patch(s, unit, program_end);
  switch (walk.end) {
    case vx::walk_end::complete: break;
    case vx::walk_end::stopped: return found;
    case vx::walk_end::missing_programs: return {fault_kind::missing_programs, walk.voice, walk.index};
    case vx::walk_end::too_many_units: return {fault_kind::too_many_units, walk.voice, walk.index};
    case vx::walk_end::unknown_opcode: return {fault_kind::unknown_opcode, walk.voice, walk.index};
    case vx::walk_end::operands_short: return {fault_kind::operands_short, walk.voice, walk.index};
  }
  if (walk.opcode_bytes != s.patch_opcodes.size()) return {fault_kind::extra_opcode_bytes, s.voices - 1, -1};
  if (walk.operand_bytes != s.patch_operands.size()) return {fault_kind::extra_operand_bytes, s.voices - 1, -1};
  if (line_records != workspace_records) return {fault_kind::delay_line_records, s.voices - 1, -1};
  if (syncs != show::kSyncUnits) return {fault_kind::sync_units, s.voices - 1, -1};
  return {};
}

// Every order-list entry must name a pattern.
constexpr finding check_arrangement(const vx::song& s) {
  const std::size_t patterns = s.patterns.size() / show::kRowsPerPattern;
  for (int t = 0; t < s.track_count; ++t)
    for (int p = 0; p < s.order_positions; ++p) {
      const std::size_t i = std::size_t(t * s.order_positions + p);
      if (i >= s.tracks.size() || s.tracks[i] >= patterns) return {fault_kind::order_entry, t, p};
    }
  return {};
}

// The song's first fault; workspace_records is the number of line records the delays must take.
constexpr finding check_song(const vx::song& s, int workspace_records = vx::kLineRecords) {
  const finding patch = check_patch(s, workspace_records);
  return patch.fault != fault_kind::none ? patch : check_arrangement(s);
}

}  // namespace song_check
