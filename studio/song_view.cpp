// The song grid's reading of the song's cells.
#include "studio/song_view.h"

#include <algorithm>

#include "synth/song.h"

// The order is stored track by track, kOrderPositions entries each, so track t's entry for
// position p is at t * kOrderPositions + p. The cell is the row's offset inside that pattern,
// counted from the pattern's first cell.
song_place song_place_of(const song_cells& cells, int track, int row) {
  song_place p;
  p.position = row / show::kRowsPerPattern;
  p.pattern = cells.tracks[std::size_t(track * show::kOrderPositions + p.position)];
  p.cell = std::size_t(p.pattern * show::kRowsPerPattern + row % show::kRowsPerPattern);
  return p;
}

bool song_grid_holds(int track, int row) { return track >= 0 && track < show::kMusicTracks && row >= 0 && row <= kLastSongRow; }

// Integer division drops any trailing cells that do not fill a whole pattern.
int song_pattern_count(const song_cells& cells) { return int(cells.patterns.size()) / show::kRowsPerPattern; }

int song_pattern_uses(const song_cells& cells, int pattern) {
  int uses = 0;
  // Each comparison adds 1 when it holds and 0 otherwise.
  for (const std::uint8_t p : cells.tracks) uses += p == pattern;
  return uses;
}

// For code 40: octave 40 / 12 - 2 = 1 and 40 % 12 = 4 gives "E-", so the name is "E-1". Codes
// below 24 give an octave below 0 and come back as plain numbers.
std::string song_note_name(int code) {
  static constexpr const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  const int octave = code / 12 - 2;
  if (octave < 0 || octave > 9) return std::to_string(code);
  return kNames[code % 12] + std::to_string(octave);
}

std::vector<std::array<shown_cell, show::kMusicTracks>> song_shown_cells(const song_cells& cells) {
  std::vector<int> uses(std::size_t(song_pattern_count(cells)), 0);
  for (const std::uint8_t p : cells.tracks) ++uses[p];
  std::vector<std::array<shown_cell, show::kMusicTracks>> rows(show::kRows);
  for (int t = 0; t < show::kMusicTracks; ++t) {
    // `sounding` carries across pattern boundaries within the track. A release therefore ends a
    // note begun in an earlier pattern, and a second release in a row shows as silence.
    bool sounding = false;
    for (int row = 0; row < show::kRows; ++row) {
      const song_place at = song_place_of(cells, t, row);
      shown_cell& c = rows[std::size_t(row)][std::size_t(t)];
      c.code = cells.patterns[at.cell];
      // Pattern 0 is never marked shared, however many entries name it.
      c.shared = at.pattern != 0 && uses[std::size_t(at.pattern)] > 1;
      if (c.code == vx::kNoteHold) {
        c.kind = cell_kind::hold;
      } else if (c.code == vx::kNoteRelease) {
        c.kind = sounding ? cell_kind::release : cell_kind::silence;
        sounding = false;
      } else {
        c.kind = cell_kind::note;
        sounding = true;
      }
    }
  }
  return rows;
}

// For muted 0b0010 and soloed 0b0110, the result is 0b0110 & ~0b0010 = 0b0100. A muted track stays
// out even while it is soloed, and kAll clears the bits above the last track.
track_bits track_bits_heard(track_bits muted, track_bits soloed) {
  constexpr track_bits kAll = (1u << show::kMusicTracks) - 1;
  return track_bits((soloed ? soloed : kAll) & ~muted & kAll);
}

bool song_silence_tracks(song_text::song_file& song, track_bits heard) {
  constexpr track_bits kAll = (1u << show::kMusicTracks) - 1;
  // When every track is heard, the song is left untouched.
  if ((heard & kAll) == kAll) return true;
  const int patterns = int(song.patterns.size()) / show::kRowsPerPattern;
  int silence = 0;  // a pattern of releases: one of the song's, else one added
  const auto silent = [&](int p) {
    return std::all_of(song.patterns.begin() + p * show::kRowsPerPattern, song.patterns.begin() + (p + 1) * show::kRowsPerPattern,
                       [](std::uint8_t code) { return code == vx::kNoteRelease; });
  };
  while (silence < patterns && !silent(silence)) ++silence;
  // When no pattern is all releases, `silence` already equals `patterns`, which is the index the
  // appended pattern takes. The order's entries are bytes, so index 256 cannot be named.
  if (silence == patterns) {
    if (patterns == 256) return false;
    song.patterns.insert(song.patterns.end(), show::kRowsPerPattern, vx::kNoteRelease);
  }
  // Every order position of an unheard track is pointed at the silent pattern, and the patterns
  // themselves are left unchanged.
  for (int t = 0; t < show::kMusicTracks; ++t)
    if (!(heard >> t & 1))
      for (int p = 0; p < show::kOrderPositions; ++p) song.tracks[std::size_t(t * show::kOrderPositions + p)] = std::uint8_t(silence);
  return true;
}

