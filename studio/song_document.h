// The song file as the studio keeps it: its text line by line, where each pattern, order
// position and unit stands in it, and that text with other notes, order entries and parameter
// values written in, every other line untouched.
//
//   song_document document;
//   if (!document.read(text, path, error)) ...     // the file's values: document.cells()
//   std::string text = document.text_with(cells);   // what saving `cells` writes
//   document.song_with(cells, song, error);         // the song the synthesizer plays
//   document.read(text, path, error);               // once it is saved: the new baseline
//
// In the text written: a changed pattern, order or unit line keeps its columns (each word starts
// where it started while there is room) and its trailing comment; a pattern added after the
// file's last one gets a line after that pattern's line in its columns, and a pattern beyond the
// ones kept loses its line. A line this session has read with the same values comes back as it
// was, so `text_with(cells())` is the text read, byte for byte, and an edit undone writes the
// bytes back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "synth/song_text.h"

// What the studio edits of a song, laid out as in song_text::song_file.
struct song_cells {
  std::vector<std::uint8_t> patterns;  // 16 note codes a pattern
  std::vector<std::uint8_t> tracks;    // the order: track t's pattern at position p is [t * 63 + p]
  std::vector<std::uint8_t> operands;  // every unit's operand bytes, as patch_operands
  std::vector<std::uint8_t> opcodes;   // the units the operands belong to (not edited)
  bool operator==(const song_cells&) const = default;
};

// A pattern cell's note code as the song file writes it: the number, '|' (hold) or '-' (release).
std::string song_code_text(std::uint8_t code);

// Where a unit stands and how it is written.
struct unit_words {
  int line = 0;                    // the line's index (from 0)
  int op = 0;                      // its opcode
  std::size_t operands_at = 0;     // its first byte in song_cells::operands
  std::string label;               // "" when it has none
  std::string target;              // a send's to= as written
  bool consume = false;            // a send that takes its input off the stack
};

class song_document {
 public:
  // Parses `text` (naming it `file` in errors) and makes it the document; false with a one-line
  // error leaves the document as it was.
  bool read(std::string_view text, std::string_view file, std::string& error);
  const song_cells& cells() const { return cells_; }
  // The song read, parsed and checked.
  const song_text::song_file& song() const { return song_; }
  // The music tracks' names as the order's head line gives them.
  const std::vector<std::string>& track_names() const { return track_names_; }
  // Per instrument, its units in order.
  const std::vector<std::vector<unit_words>>& units() const { return units_; }

  // The text last read with `cells` written in. `cells.opcodes` must be the document's.
  std::string text_with(const song_cells& cells) const;
  // text_with(cells), parsed and checked as the file would be; false with one line.
  bool song_with(const song_cells& cells, song_text::song_file& song, std::string& error) const;

 private:
  std::string file_;
  std::vector<std::string> lines_;
  std::vector<int> pattern_lines_;  // by pattern number
  std::vector<int> order_lines_;    // by order position
  std::vector<std::vector<unit_words>> units_;
  std::vector<std::string> track_names_;
  song_cells cells_;
  song_text::song_file song_;
  // Every pattern, order and unit line read this session, by what it holds, so that an edit
  // undone brings its line back byte for byte.
  std::map<std::string, std::string> seen_;

  std::string pattern_text(int pattern, const song_cells& cells) const;
  std::string order_text(int position, const song_cells& cells) const;
  std::string unit_text(const unit_words& unit, const song_cells& cells) const;
};

