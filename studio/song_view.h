// What the song grid shows of a song's cells: where a row of a music track lands in the
// patterns through the order, each cell as heard (a note by name, a hold, a release of a
// sounding note, or silence), which patterns the order plays more than once, and note names.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "studio/song_document.h"
#include "synth/song_text.h"

inline constexpr int kLastSongRow = show::kRows - 1;

// Where the cell of `track` at `row` lies: the order position, the pattern there and the cell's
// index in song_cells::patterns.
struct song_place {
  int position = 0, pattern = 0;
  std::size_t cell = 0;
};
song_place song_place_of(const song_cells& cells, int track, int row);
bool song_grid_holds(int track, int row);

int song_pattern_count(const song_cells& cells);
// How many order entries name `pattern`.
int song_pattern_uses(const song_cells& cells, int pattern);

// "E-1" for note 40, "C#2" for 49: a note of octaves 0 to 9 (codes 24 to 143) by name, any
// other code as its number.
std::string song_note_name(int code);

enum class cell_kind : std::uint8_t { note, hold, release, silence };
struct shown_cell {
  cell_kind kind = cell_kind::silence;
  std::uint8_t code = 0;
  bool shared = false;  // its pattern plays at more than one order entry (not silence, pattern 0)
};
// Every row's cells, track by track: a release only where a note sounds (else silence).
std::vector<std::array<shown_cell, show::kMusicTracks>> song_shown_cells(const song_cells& cells);

// Listening only: the music tracks heard, one bit a track (bit t: track t). A mute takes its
// track out; while any track is soloed, only the soloed ones are heard.
using track_bits = std::uint16_t;
track_bits track_bits_heard(track_bits muted, track_bits soloed);
// `song` as heard: the tracks not heard play a pattern of releases (the song's first, else one
// added after the last); false when there is none and no room for one (256 patterns).
bool song_silence_tracks(song_text::song_file& song, track_bits heard);

