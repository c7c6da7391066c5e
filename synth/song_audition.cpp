// The song of an audition: one order position, pattern 1 on the auditioned track, pattern 0
// (releases) on the others.
#include "synth/song_audition.h"

#include <algorithm>

#include "common/show_constants.h"

static_assert(song_audition::kRows <= show::kRowsPerPattern, "an audition is one pattern long");

void song_audition_make(const vx::song& song, int track, int code, song_audition& audition) {
  audition.tracks.assign(std::size_t(song.track_count), 0);
  audition.tracks[std::size_t(track)] = 1;
  audition.patterns.assign(2 * std::size_t(show::kRowsPerPattern), vx::kNoteRelease);
  const auto held = audition.patterns.begin() + show::kRowsPerPattern;
  std::fill(held, held + song_audition::kHeldRows, vx::kNoteHold);
  *held = std::uint8_t(code);
  audition.song = song;
  audition.song.tracks = audition.tracks;
  audition.song.patterns = audition.patterns;
  audition.song.order_positions = 1;
  audition.song.rows = song_audition::kRows;
}
