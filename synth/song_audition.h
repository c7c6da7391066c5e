// An instrument's note heard alone (an audition): a song with another song's instruments and
// delay lengths in which one music track plays one note from row 0, held for a while and then
// released, and every other track is silent. Rendered from row 0 like any song, it is what that
// instrument's note sounds like by itself.
#pragma once
#include <cstdint>
#include <vector>

#include "synth/song.h"

struct song_audition {
  static constexpr int kRows = 10;      // rows rendered: about 1.1 s
  static constexpr int kHeldRows = 8;   // the note held for this many rows, then released

  std::vector<std::uint8_t> tracks, patterns;
  vx::song song;  // refers to `tracks`, `patterns` and the instruments' song
};

// Makes `audition` the song in which music track `track` of `song` plays note `code` (2 to 255)
// alone; it refers to `song`'s patch and delay lengths, which must outlive it.
void song_audition_make(const vx::song& song, int track, int code, song_audition& audition);
