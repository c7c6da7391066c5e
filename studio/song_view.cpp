// The song grid's reading of the song's cells.
#include "studio/song_view.h"

#include "synth/song.h"

namespace studio {

song_place place_of(const song_cells& cells, int track, int row) {
  song_place p;
  p.position = row / show::kRowsPerPattern;
  p.pattern = cells.tracks[std::size_t(track * show::kOrderPositions + p.position)];
  p.cell = std::size_t(p.pattern * show::kRowsPerPattern + row % show::kRowsPerPattern);
  return p;
}

bool in_song_grid(int track, int row) { return track >= 0 && track < show::kMusicTracks && row >= 0 && row <= kLastSongRow; }

int pattern_count(const song_cells& cells) { return int(cells.patterns.size()) / show::kRowsPerPattern; }

int pattern_uses(const song_cells& cells, int pattern) {
  int uses = 0;
  for (const std::uint8_t p : cells.tracks) uses += p == pattern;
  return uses;
}

std::string note_name(int code) {
  static constexpr const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  const int octave = code / 12 - 2;
  if (octave < 0 || octave > 9) return std::to_string(code);
  return kNames[code % 12] + std::to_string(octave);
}

std::vector<std::array<shown_cell, show::kMusicTracks>> shown_cells(const song_cells& cells) {
  std::vector<int> uses(std::size_t(pattern_count(cells)), 0);
  for (const std::uint8_t p : cells.tracks) ++uses[p];
  std::vector<std::array<shown_cell, show::kMusicTracks>> rows(show::kRows);
  for (int t = 0; t < show::kMusicTracks; ++t) {
    bool sounding = false;
    for (int row = 0; row < show::kRows; ++row) {
      const song_place at = place_of(cells, t, row);
      shown_cell& c = rows[std::size_t(row)][std::size_t(t)];
      c.code = cells.patterns[at.cell];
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

}  // namespace studio
