// The patch decoded once: one record per unit with its constant parameters, the ports that
// sends can reach, its raw operands, its stack depth and its place in synth_object; and the
// check that a patch is well formed (valid opcodes and operands, stack use, send targets that
// are ports of units or the output words, delay lines that fit). Usable at compile time.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "synth/opcodes.h"
#include "synth/song.h"
#include "synth/synth_object.h"

namespace vx {

inline constexpr int kMaxUnits = kVoiceSlots * kUnitsPerVoice;
inline constexpr int kMaxParams = 6;
inline constexpr int kMaxDelayLines = 8;

struct decoded_unit {
  std::uint8_t op = 0;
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

struct reader {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  bool overrun = false;
  constexpr std::uint8_t next() {
    if (pos < bytes.size()) return bytes[pos++];
    overrun = true;
    return 0;
  }
};

// Marks the port a send reaches; false when the target is no unit's port below its transform
// count and none of the four output words.
constexpr bool locate_target(decoded_patch& p, decoded_unit& u) {
  const std::size_t at = u.target;
  if (at >= kOutputsFloat && at < kOutputsFloat + 4) {
    u.target_voice = -1;
    return true;
  }
  if (at < kVoicesFloat) return false;
  const std::size_t in_voices = at - kVoicesFloat;
  const int v = int(in_voices / kVoiceFloats);
  const int block = int(in_voices % kVoiceFloats / kBlockFloats);
  const int port = int(in_voices % kBlockFloats) - int(kPortsFloat);
  if (v >= p.voices || block == 0 || port < 0) return false;
  const int k = block - 1;
  if (k >= p.first[v + 1] - p.first[v]) return false;
  decoded_unit& t = p.units[p.first[v] + k];
  if (port >= t.params) return false;
  t.modulated |= std::uint8_t(1u << port);
  u.target_voice = v;
  u.target_unit = k;
  return true;
}

}  // namespace decode_detail

constexpr void decode_patch(const vx_song& song, decoded_patch& p) {
  p = decoded_patch{};
  decode_detail::reader ops{song.patch_opcodes}, args{song.patch_operands};
  bool ok = song.voices >= 1 && song.voices <= kVoiceSlots;
  p.voices = ok ? song.voices : 0;
  int n = 0, delay_records = 0;
  for (int v = 0; v < p.voices && ok; ++v) {
    p.first[v] = n;
    int depth = 0, k = 0;
    for (std::uint8_t byte = ops.next(); (byte >> 1) != 0 && ok; byte = ops.next(), ++k) {
      const int op = byte >> 1;
      if (op > kOpcodes || k >= kUnitsPerVoice) {
        ok = false;
        break;
      }
      decoded_unit& u = p.units[n++];
      u.op = std::uint8_t(op);
      u.params = kTransformCounts[op - 1];
      u.pops = kPops[op - 1];
      u.pushes = kPushes[op - 1];
      u.depth = std::uint8_t(depth);
      u.work = voice_offset(v) + std::size_t(k + 1) * kBlockFloats;
      for (int i = 0; i < u.params; ++i) u.base[i] = float(args.next() * double(std::bit_cast<float>(0x3C000000u)));
      if (op == kSend) {
        const std::uint8_t lo = args.next();
        u.word = std::uint16_t(lo | args.next() << 8);
        u.target = send_target_offset(u.word, v);
        u.pushes = (u.word & 8) ? 0 : 1;
      } else if (op == kDelay) {
        const int first_time = args.next();
        u.lines = std::uint8_t(delay_lines(args.next()));
        ok = ok && std::size_t(first_time + 2 * u.lines) <= song.delay_times.size() &&
             u.lines <= kMaxDelayLines && delay_records + 2 * u.lines <= kLineRecords;
        for (int c = 0; c < 2 && ok; ++c) {
          u.first_record[c] = std::uint16_t(delay_records + c * u.lines);
          for (int i = 0; i < u.lines; ++i) u.lengths[c][i] = song.delay_times[first_time + c * u.lines + i];
        }
        delay_records += 2 * u.lines;
      } else if (kRawCounts[op - 1] == 1) {
        u.raw = args.next();
      }
      if (op == kOscillator) ok = ok && std::popcount(unsigned(u.raw & 0x70)) == 1;
      if (op == kIn) ok = ok && (u.raw == 0 || u.raw == 2);
      ok = ok && depth >= u.pops && depth - u.pops + u.pushes <= kStackSize;
      depth += u.pushes - u.pops;
    }
    ok = ok && depth == 0;
  }
  p.first[p.voices] = n;
  ok = ok && !ops.overrun && !args.overrun;
  for (int i = 0; i < n && ok; ++i)
    if (p.units[i].op == kSend) ok = decode_detail::locate_target(p, p.units[i]);
  p.well_formed = ok;
}

}  // namespace vx
