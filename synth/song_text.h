// The song as text (synth/song.txt and musicians' copies of it): its parser, which builds the
// tables the synthesizer plays and checks them with the song check (song_check.h), so that the
// build's generator, introtool and the studio refuse the same songs with the same one line,
// "FILE:LINE: what is wrong", naming the instrument and the unit where there is one.
//
// '#' at the start of a line or after white space starts a comment; blank lines are ignored.
// The file holds, in this order:
//   instrument N NAME          N counts from 0; then one unit per line:
//     [LABEL:] UNIT PARAM=V .. a unit of the opcode table by its name, each parameter by its
//                              name (0..128); a label lets sends reach the unit
//     send amount=V to=[N:]LABEL.PARAM [consume]   a port of a unit of this instrument, or of
//                              instrument N; to=output.I (0..3) an output word
//     oscillator ... wave=sine|trisaw|pulse[+lfo]   filter ... outputs=low[+band][+high]
//     delay ... length=I lines=L   (L lines a channel, 1..64, from delay length I on)   in channel=main|aux
//   delays                     then the delay lengths in frames, any number a line
//   pattern N C0 .. C15        16 cells: a note code (2..255), '|' holds the note, '-' releases it
//   order NAME0 .. NAME13      the music tracks' names; then one line per order position:
//     P  E0 .. E13             the position (from 0) and each track's pattern ('-' or 0: silence)
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "synth/song.h"

namespace song_text {

// A song's tables, owned, and the lines its parts came from.
struct song_file {
  std::vector<std::uint8_t> patch_opcodes, patch_operands, tracks, patterns;
  std::vector<std::uint16_t> delay_times;
  std::vector<std::string> instrument_names;
  std::vector<std::vector<int>> unit_lines;  // per instrument, the line of each unit
  std::vector<int> instrument_lines;         // the line of each `instrument`
  std::vector<int> order_lines;              // the line of each order position

  // The song as the synthesizer reads it; valid while this song_file lives unchanged.
  vx::song song() const;
};

// Parses and checks `text`, naming it `file` in errors. On failure returns false with `error`
// set to one line.
bool parse_song(std::string_view text, std::string_view file, song_file& song, std::string& error);

// Reads, parses and checks the file at `path` (named as given in errors).
bool read_song_file(const std::string& path, song_file& song, std::string& error);

}  // namespace song_text
