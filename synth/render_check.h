// Whether a rendered song can be used: every sample finite, and how far it goes beyond full
// scale. The render itself checks nothing (its inner loop stays as it is); the check is one pass
// over the rendered buffer afterwards, and only a sample that is not finite costs more: the song
// is rendered again on the interpreter, up to that row, with every unit watched, to name the
// instrument and unit that first made such a value.
//
//   render the song into `sound` (render.h), then, on the same thread:
//   const vx::render_verdict v = vx::check_render(song, sound, instrument_names);
//   if (!v.error.empty()) ... refuse the song: one line
//   else if (!v.warning.empty()) ... use it, and say the line
//
// Finding the unit begins a render of its own (into a buffer it frees): whoever renders next
// must begin its song again (vx::begin_song) before it goes on; a checkpoint restored is not enough.
#pragma once
#include <cstddef>
#include <span>
#include <string>

#include "synth/render.h"
#include "synth/song.h"

namespace vx {

// The one pass over a rendered sound.
struct sound_scan {
  int first_nonfinite_row = -1;  // the first row holding a sample that is not finite; -1: none
  float peak = 0.0f;             // the largest magnitude of the finite samples
  int first_clipped_row = -1;    // the first row holding a finite sample beyond +-1; -1: none
};

// Scans `sound` (stereo frames, frames_per_row frames a row, from row 0).
sound_scan scan_sound(std::span<const float> sound, int frames_per_row);

// Renders `song` again on the interpreter from row 0 through `row`, watching every unit
// (render_rows_watched), and returns the first unit after which a value was not finite, or
// none. Begins its own render: see the manual above.
unit_place find_nonfinite_unit(const vx::song& song, int row);

// The error line for a render whose first sample that is not finite is in `row`, `unit` being
// what find_nonfinite_unit found there; instrument_names as for check_render.
std::string nonfinite_error(const vx::song& song, int row, unit_place unit,
                            std::span<const std::string> instrument_names = {});

// What the check found, in words for the author.
struct render_verdict {
  sound_scan scan;
  unit_place unit;   // where a non-finite value first arose, when a sample is not finite
  std::string error;    // one line when a sample is not finite, else empty
  std::string warning;  // one line when a sample goes beyond full scale, else empty
};

// Scans `sound`, the render of `song`, and when a sample is not finite finds the unit that made
// it. instrument_names (a song file's, or none for the built-in song) name the instruments.
render_verdict check_render(const vx::song& song, std::span<const float> sound,
                            std::span<const std::string> instrument_names = {});

}  // namespace vx
