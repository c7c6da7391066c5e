// Saving and restoring the synthesizer's state between rows, and where an edit takes effect.
#include "synth/checkpoint.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "synth/opcodes.h"
#include "synth/patch_decode.h"
#include "synth/render_state.h"
#include "synth/sleep_plan.h"

namespace vx {

checkpoint::checkpoint() : object(new float[kObjectFloats]) {}

void save_checkpoint(checkpoint& c) {
  const render_state& rs = rendering;
  std::memcpy(c.object.get(), synth_object, sizeof synth_object);
  c.row = rs.row;
  c.noise_state = rs.noise_state;
  c.sample_counter = rs.sample_counter;
  c.sound_floats = std::size_t(rs.out_ptr - rs.sound_begin);
  c.sync_floats = std::size_t(rs.sync_ptr - rs.sync_begin);
  fast_save(c.fast);
}

void restore_checkpoint(const checkpoint& c) {
  render_state& rs = rendering;
  std::memcpy(synth_object, c.object.get(), sizeof synth_object);
  rs.row = c.row;
  rs.noise_state = c.noise_state;
  rs.sample_counter = c.sample_counter;
  rs.out_ptr = rs.sound_begin + c.sound_floats;
  rs.sync_ptr = rs.sync_begin + c.sync_floats;
  fast_restore(c.fast);
}

namespace {

int first_note(const vx::song& s, int track) {
  for (int row = 0; row < s.rows; ++row)
    if (note_code(s, track, row) > kNoteHold) return row;
  return s.rows;
}

// Whether voice v adds nothing into outputs or other voices' ports before its first note: its
// envelopes then rest at 0 (the sustain word is 0, so each is in release at level 0), and its
// filters and delays, fed only zeros from the song's start, rest too; so its deepest rest plan
// holds, and it must leave out every unit that accumulates, but for sends into the voice's own
// slot, which its first note clears.
bool silent_without_note(const vx::song& s, int v) {
  const auto patch = std::make_unique<decoded_patch>();
  decode_patch(s, *patch);
  if (!patch->well_formed) return false;
  const auto plan = std::make_unique<voice_plan>();
  plan_voice(*patch, v, *plan);
  for (int k = 0; k < patch->first[v + 1] - patch->first[v]; ++k) {
    const decoded_unit& u = patch->units[patch->first[v] + k];
    const bool own_port = u.op == kSend && u.target >= voice_offset(v) && u.target < voice_offset(v + 1);
    if (kOpcodeTable[u.op].runs == runs::accumulates && plan->mode[kDelaysRest][k] == kRun && !own_port)
      return false;
  }
  return true;
}

}  // namespace

bool same_units(const vx::song& song, const vx::song& edited) {
  return song.voices == edited.voices && song.track_count == edited.track_count && song.rows == edited.rows &&
         song.frames_per_row == edited.frames_per_row && song.order_positions == edited.order_positions &&
         std::equal(song.patch_opcodes.begin(), song.patch_opcodes.end(), edited.patch_opcodes.begin(), edited.patch_opcodes.end()) &&
         std::equal(song.delay_times.begin(), song.delay_times.end(), edited.delay_times.begin(), edited.delay_times.end()) &&
         song.patch_operands.size() == edited.patch_operands.size();
}

int first_changed_row(const vx::song& song, const vx::song& edited) {
  if (!same_units(song, edited)) return 0;
  int first = song.rows;
  for (int row = 0; row < song.rows && first == song.rows; ++row)
    for (int t = 0; t < song.track_count; ++t)
      if (note_code(song, t, row) != note_code(edited, t, row)) first = row;
  // The same opcodes: the operand bytes of voice v lie at the same places in both songs.
  std::size_t at = 0, opcode = 0;
  for (int v = 0; v < song.voices; ++v) {
    const std::size_t begin = at;
    for (; opcode < song.patch_opcodes.size() && song.patch_opcodes[opcode] >> 1 != 0; ++opcode)
      at += std::size_t(operand_bytes(std::min(song.patch_opcodes[opcode] >> 1, kOpcodes)));
    if (at > song.patch_operands.size()) return 0;  // not a well-formed patch
    ++opcode;
    if (std::equal(song.patch_operands.begin() + std::ptrdiff_t(begin), song.patch_operands.begin() + std::ptrdiff_t(at),
                   edited.patch_operands.begin() + std::ptrdiff_t(begin)))
      continue;
    const bool silent = v < song.track_count && silent_without_note(song, v) && silent_without_note(edited, v);
    first = std::min(first, silent ? std::min(first_note(song, v), first_note(edited, v)) : 0);
  }
  return first;
}

}  // namespace vx
