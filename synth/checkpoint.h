// Checkpoints of a render: the synthesizer's whole state between two rows of a begun song, so
// that a render can go on from there later instead of from row 0, and the first row at which an
// edited song can sound different from the one it was edited from.
//
//   vx::checkpoint c;                     // holds a copy of the 9.6 MB state block
//   vx::begin_song(song, ...); vx::render_rows(64); vx::save_checkpoint(c);
//   ...
//   vx::begin_song(edited, ...);          // the same buffers; rows before c.row already in them
//   if (c.row <= vx::first_changed_row(song, edited)) vx::restore_checkpoint(c);
//   vx::render_rows(...);                 // the same bits as a render of `edited` from row 0
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "synth/fast_engine.h"
#include "synth/song.h"

namespace vx {

struct checkpoint {
  checkpoint();
  int row = -1;  // the row the render goes on from; -1: empty
  std::unique_ptr<float[]> object;  // the state block
  std::uint32_t noise_state = 0;
  std::uint32_t sample_counter = 0;
  std::size_t sound_floats = 0;  // floats written into the sound buffer
  std::size_t sync_floats = 0;   // and into the sync buffer
  fast_carried fast{};
};

// Saves the begun song's state, between calls of render_rows.
void save_checkpoint(checkpoint& c);

// Puts the saved state back into a song begun (begin_song) on the same frame path, whose rows
// before c.row render as the saved song's did; the render goes on from c.row.
void restore_checkpoint(const checkpoint& c);

// Whether the two songs have the same units in each instrument, the same delay lengths and the
// same shape (voices, tracks, rows): then they differ at most in notes and operand values, and
// the state of one fits the other.
bool same_units(const vx::song& song, const vx::song& edited);

// The first row from which `edited` can sound different from `song`: the first row whose notes
// differ; for an instrument whose parameters differ, its first note when in both songs its
// rest plan shows it silent while its envelopes rest (as before any note), else row 0; row 0
// too when an instrument gains or loses a unit, the delay lengths change or the master (a voice
// without a track) changes. song.rows when the two are the same.
int first_changed_row(const vx::song& song, const vx::song& edited);

}  // namespace vx
