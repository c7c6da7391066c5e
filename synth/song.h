// A song as the synthesizer plays it: the patch streams, the delay lengths and the
// arrangement, with the dimensions the renderer loops over. The built-in song is one of these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/show_constants.h"

namespace vx {

// The note codes with a meaning of their own; every other code (2 to 255) starts a note.
inline constexpr std::uint8_t kNoteRelease = 0, kNoteHold = 1;

// The song: its patch, delay lengths and arrangement, as the renderer reads them.
struct song {
  std::span<const std::uint8_t> patch_opcodes;   // one program per voice, each ended by opcode 0
  std::span<const std::uint8_t> patch_operands;  // transformed bytes, then raw bytes, per unit
  std::span<const std::uint16_t> delay_times;    // delay lengths in frames
  std::span<const std::uint8_t> tracks;          // order lists, order_positions bytes per track
  std::span<const std::uint8_t> patterns;        // 16 note codes per pattern
  int voices = show::kVoices;                    // voice programs run per frame (at most 32)
  int track_count = show::kMusicTracks;               // track t drives voice t
  int order_positions = show::kOrderPositions;
  int frames_per_row = show::kFramesPerRow;
  int rows = show::kRows;
};

// The note code of `track` at `row`, as the renderer reads it: a track or pattern past the end
// of its table reads as a release.
constexpr std::uint8_t note_code(const vx::song& song, int track, int row) {
  const std::size_t order = std::size_t(track) * std::size_t(song.order_positions) + std::size_t(row / show::kRowsPerPattern);
  if (order >= song.tracks.size()) return kNoteRelease;
  const std::size_t at = std::size_t(song.tracks[order]) * show::kRowsPerPattern + std::size_t(row % show::kRowsPerPattern);
  return at < song.patterns.size() ? song.patterns[at] : kNoteRelease;
}

// The song built into the show.
const song& builtin_song();

}  // namespace vx
