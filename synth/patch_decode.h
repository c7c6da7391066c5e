// The patch decoded once: one record per unit with its constant parameters, the ports that
// sends can reach, its raw operands, its stack depth and its place in synth_object; and the
// check that a patch is within the fast engine's limits (valid opcodes, oscillators with one
// waveform, in units on channel 0 or 2, stack use, send targets that are ports of units or the
// output words, delay lines that fit). A patch outside them is played by the interpreter.
// Usable at compile time. It reads the streams through the walk it shares with the song check
// (patch_walk.h).
//
// The song check (song_check.h) accepts the same send targets. It asks more of a song than this
// decoder asks of a patch (operand values that keep the units' arithmetic defined, one sync unit
// per sync record field, every line record used), because those are the song's promises to the
// show; the fast engine plays a patch that breaks them exactly as the interpreter does.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "synth/opcodes.h"
#include "synth/patch_walk.h"
#include "synth/send_target.h"
#include "synth/song.h"
#include "synth/synth_object.h"
#include "synth/unit_constants.h"

namespace vx {

inline constexpr int kMaxUnits = kVoiceSlots * kUnitsPerVoice;
inline constexpr int kMaxDelayLines = 8;

struct decoded_unit {
  opcode op{};
  std::uint8_t raw = 0;             // oscillator or filter flags byte, in channel byte
  std::uint8_t params = 0;          // transformed parameters
  std::uint8_t modulated = 0;       // bit i: some send reaches port i
  std::uint8_t pops = 0, pushes = 0;
  std::uint8_t depth = 0;           // stack depth before the unit
  std::uint16_t word = 0;           // send target word
  float base[kMaxParams] = {};      // operand byte / 128
  std::size_t work = 0;             // work area, as a float offset in synth_object
  std::size_t target = 0;           // send target float offset
  int target_voice = -2;            // voice of a send's target unit (-1: outputs, -2: none)
  int target_unit = -1;             // index of that unit within its voice
  // Delay: per channel (0 right, 1 left) the lengths and the first line record.
  std::uint8_t lines = 0;
  std::uint16_t lengths[2][kMaxDelayLines] = {};
  std::uint16_t first_record[2] = {};
};

struct decoded_patch {
  bool well_formed = false;
  int voices = 0;
  int first[kVoiceSlots + 1] = {};  // units of voice v: first[v] .. first[v+1]-1
  decoded_unit units[kMaxUnits] = {};
};

namespace decode_detail {

// Marks the port a send reaches; false when the target is neither an output word nor a port
// below the transform count of an existing unit.
constexpr bool locate_target(decoded_patch& p, decoded_unit& u, int sender) {
  const send_target t = locate_send_target(u.word, sender);
  if (t.kind == send_target::output) {
    u.target_voice = -1;
    return true;
  }
  if (t.kind != send_target::port || t.voice >= p.voices || t.unit >= p.first[t.voice + 1] - p.first[t.voice])
    return false;
  decoded_unit& target = p.units[p.first[t.voice] + t.unit];
  if (t.index >= target.params) return false;
  target.modulated |= std::uint8_t(1u << t.index);
  u.target_voice = t.voice;
  u.target_unit = t.unit;
  return true;
}

}  // namespace decode_detail

constexpr void decode_patch(const vx::song& song, decoded_patch& p) {
  p = decoded_patch{};
  if (song.voices < 1 || song.voices > kVoiceSlots) return;
  p.voices = song.voices;
  int n = 0, delay_records = 0, depth = 0;
  const auto unit = [&](const walked_unit& w) {
    if (w.index == 0) p.first[w.voice] = n;
    decoded_unit& u = p.units[n++];
    const opcode_info& info = kOpcodeTable[w.op];
    const std::uint8_t* const bytes = w.operands.data();
    u.op = w.op;
    u.params = info.transformed;
    u.pops = info.pops;
    u.pushes = info.pushes;
    u.depth = std::uint8_t(depth);
    u.work = voice_offset(w.voice) + std::size_t(w.index + 1) * kBlockFloats;
    for (int i = 0; i < u.params; ++i) u.base[i] = float(bytes[i] * double(constant_float(kParamScale)));
    bool ok = true;
    if (w.op == kSend) {
      u.word = std::uint16_t(bytes[1] | bytes[2] << 8);
      u.target = send_target_offset(u.word, w.voice);
      u.pushes = (u.word & kSendConsume) ? 0 : 1;
    } else if (w.op == kDelay) {
      const int first_time = bytes[4];
      u.lines = std::uint8_t(delay_lines(bytes[5]));
      ok = std::size_t(first_time + 2 * u.lines) <= song.delay_times.size() && u.lines <= kMaxDelayLines &&
           delay_records + 2 * u.lines <= kLineRecords;
      for (int c = 0; c < 2 && ok; ++c) {
        u.first_record[c] = std::uint16_t(delay_records + c * u.lines);
        for (int i = 0; i < u.lines; ++i) u.lengths[c][i] = song.delay_times[first_time + c * u.lines + i];
      }
      delay_records += 2 * u.lines;
    } else if (info.raw == 1) {
      u.raw = bytes[info.transformed];
    }
    if (w.op == kOscillator) ok = ok && std::popcount(unsigned(u.raw & kWaveformBits)) == 1;
    if (w.op == kIn) ok = ok && (u.raw == 0 || u.raw == 2);
    ok = ok && depth >= u.pops && depth - u.pops + u.pushes <= kStackSize;
    depth += u.pushes - u.pops;
    return ok;
  };
  const auto program_end = [&](int v, int units) {
    if (units == 0) p.first[v] = n;
    const bool empty_stack = depth == 0;
    depth = 0;
    return empty_stack;
  };
  bool ok = walk_patch(song, unit, program_end).end == walk_end::complete;
  p.first[p.voices] = n;
  for (int v = 0; v < p.voices && ok; ++v)
    for (int i = p.first[v]; i < p.first[v + 1] && ok; ++i)
      if (p.units[i].op == kSend) ok = decode_detail::locate_target(p, p.units[i], v);
  p.well_formed = ok;
}

}  // namespace vx
