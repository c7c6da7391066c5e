// Decoding and checking of the patch streams.
#include "synth/patch_decode.h"

#include <bit>

#include "synth/units.h"
#include "synth/vm.h"

namespace vx {
namespace {

// Per-opcode counts indexed by opcode number minus one, read in place of the opcode table.
constexpr std::uint8_t kRawCounts[kOpcodes] = {0, 2, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0};
constexpr std::uint8_t kPops[kOpcodes] = {0, 1, 0, 2, 0, 1, 2, 1, 2, 2, 1, 1, 0, 0, 2};
constexpr std::uint8_t kPushes[kOpcodes] = {1, 1, 1, 1, 1, 1, 1, 2, 0, 2, 1, 0, 1, 2, 0};

// Reads past the end of its stream return 0 and set overrun, so a short stream is caught once, at
// the final check, instead of at every read.
struct reader {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  bool overrun = false;
  std::uint8_t next() {
    if (pos < bytes.size()) return bytes[pos++];
    overrun = true;
    return 0;
  }
};

// Finds which unit's port a send target float is, if any.
void locate_target(decoded_patch& p, decoded_unit& u) {
  // The target's offset in floats from the start of synth_object; the four floats from
  // kOutputsFloat on count as the output words.
  const std::ptrdiff_t at = u.target - synth_object;
  if (at >= std::ptrdiff_t(kOutputsFloat) && at < std::ptrdiff_t(kOutputsFloat + 4)) {
    u.target_voice = -1;
    return;
  }
  const std::ptrdiff_t in_voices = at - std::ptrdiff_t(kVoicesFloat);
  if (in_voices < 0) return;
  const int v = int(in_voices / kVoiceFloats);
  const int block = int(in_voices % kVoiceFloats / kBlockFloats);
  const int port = int(in_voices % kBlockFloats) - int(kPortsFloat);
  // Each early return leaves target_voice at -2, which the caller treats as a failed patch.
  if (v >= p.voices || block == 0 || port < 0) return;
  const int k = block - 1;
  if (k >= p.first[v + 1] - p.first[v]) return;
  decoded_unit& t = p.units[p.first[v] + k];
  if (port >= t.params) return;
  t.modulated |= std::uint8_t(1u << port);
  u.target_voice = v;
  u.target_unit = k;
}

}  // namespace

void decode_patch(const vx_song& song, decoded_patch& p) {
  p = decoded_patch{};
  reader ops{song.patch_opcodes}, args{song.patch_operands};
  bool ok = song.voices >= 1 && song.voices <= kVoiceSlots;
  p.voices = ok ? song.voices : 0;
  int n = 0, delay_records = 0;
  for (int v = 0; v < p.voices && ok; ++v) {
    p.first[v] = n;
    int depth = 0, k = 0;
    // An opcode byte whose number is 0 ends the program; an overrun also reads 0 and so ends it
    // too.
    for (std::uint8_t byte = ops.next(); (byte >> 1) != 0 && ok; byte = ops.next(), ++k) {
      const int op = byte >> 1;
      if (op > kOpcodes || k >= kUnitsPerVoice) {
        ok = false;
        break;
      }
      decoded_unit& u = p.units[n++];
      u.op = std::uint8_t(op);
      u.params = vx_vm_transformcounts[op - 1];
      u.pops = kPops[op - 1];
      u.pushes = kPushes[op - 1];
      u.work = voice_base(v) + std::size_t(k + 1) * kBlockFloats;
      for (int i = 0; i < u.params; ++i) u.base[i] = float(args.next() * double(constant_float(0)));
      if (op == kSend) {
        const std::uint8_t lo = args.next();
        u.word = std::uint16_t(lo | args.next() << 8);
        u.target = vx_send_target(u.word, voice_base(v));
        // With bit 8 of the word clear the send passes its input on (pop 1, push 1); with it set
        // it consumes the input and pushes nothing.
        if (!(u.word & 8)) u.pushes = 1, u.pops = 1;
        else u.pushes = 0;
      } else if (op == kDelay) {
        const int first_time = args.next();
        u.lines = std::uint8_t(vx_delay_lines(args.next()));
        // Lengths come from delay_times in order, channel 0 then channel 1; with first_time 3 and
        // 2 lines, channel 0 reads entries 3 and 4 and channel 1 reads 5 and 6.
        ok = ok && std::size_t(first_time + 2 * u.lines) <= song.delay_times.size() && u.lines <= 8 &&
             delay_records + 2 * u.lines <= kLineRecords;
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
      // Depth may never fall below a unit's pops nor rise above kStackSize after it.
      ok = ok && depth >= u.pops && depth - u.pops + u.pushes <= kStackSize;
      depth += u.pushes - u.pops;
    }
    ok = ok && depth == 0;
  }
  // The sentinel makes first[v+1] - first[v] the unit count of every voice, the last one included.
  p.first[p.voices] = n;
  ok = ok && !ops.overrun && !args.overrun;
  // Targets are resolved only after every voice is decoded, since a send may reach a unit in a
  // later voice.
  for (int i = 0; i < n && ok; ++i) {
    decoded_unit& u = p.units[i];
    if (u.op != kSend) continue;
    locate_target(p, u);
    ok = u.target_voice != -2;
  }
  p.well_formed = ok;
}

}  // namespace vx
