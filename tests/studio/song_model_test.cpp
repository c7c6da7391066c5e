// The studio's song model without a window, on the fixture song: the song file's text kept
// line by line through the edits and their undo, the note, transpose, block, make-unique, order
// and parameter edits with their refusals, what the song grid and the instrument panel show.
#include <gtest/gtest.h>

#include <functional>

#include "common/read_text_file.h"
#include "studio/song_document.h"
#include "studio/song_editor.h"
#include "studio/song_instrument.h"
#include "studio/song_view.h"
#include "synth/opcodes.h"
#include "synth/song.h"

namespace {

// Track indices in the song grid's order; the messages name track 0 'lead' and track 4 't4'.
constexpr int kLead = 0, kPad = 1, kHats = 2, kCtrl = 3, kT4 = 4;
// Rows per pattern; row r lies at order position r / kRow, and the messages bear kRow out as 16:
// row 4 * kRow + 1 is reported as lead row 65.
constexpr int kRow = show::kRowsPerPattern;

// EXPECT rather than ASSERT because the helper returns a value, which gtest's ASSERT macros cannot
// do.
std::string fixture() {
  std::string text, error;
  EXPECT_TRUE(read_text_file(FIXTURE_SONG, text, error)) << error;
  return text;
}

// Reads under the name 'song.txt', which refusals cite with a line number, as 'song.txt:11:'.
song_document read_document(const std::string& text) {
  song_document document;
  std::string error;
  EXPECT_TRUE(document.read(text, "song.txt", error)) << error;
  return document;
}

// Splits at each newline and keeps the piece after the last one, so n newlines give n + 1 lines,
// the last empty when the text ends with a newline.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(text.substr(at, end - at));
  lines.push_back(text.substr(at));
  return lines;
}

// The lines (numbered from 1) where `after` differs from `before`, as "N: text"; lines added
// or gone show as "+N: text" and "-N: text" (both texts the same length but for those).
std::vector<std::string> changed_lines(const std::string& before, const std::string& after) {
  // Walks both texts in step: equal lines advance both; when after is longer and its next line
  // matches before's current one, after's line is an insertion; when before is longer, the same
  // test with roles swapped finds a removal; anything else is a changed line numbered as in after.
  // So make_unique's case reports '+159' and then '166'.
  const std::vector<std::string> a = lines_of(before), b = lines_of(after);
  std::vector<std::string> changes;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i, ++j;
    } else if (b.size() > a.size() && j < b.size() && (i >= a.size() || (j + 1 < b.size() && a[i] == b[j + 1]))) {
      changes.push_back("+" + std::to_string(j + 1) + ": " + b[j]), ++j;
    } else if (a.size() > b.size() && i < a.size() && (j >= b.size() || (i + 1 < a.size() && a[i + 1] == b[j]))) {
      changes.push_back("-" + std::to_string(i + 1) + ": " + a[i]), ++i;
    } else {
      // Past the end of after, the changed line is reported with empty text.
      changes.push_back(std::to_string(j + 1) + ": " + (j < b.size() ? b[j] : "")), ++i, ++j;
    }
  }
  return changes;
}

TEST(SongDocument, ReadsBackItsOwnBytes) {
  const std::string text = fixture();
  const song_document document = read_document(text);
  // Cells rendered through the document reproduce the bytes read, spacing and comments included;
  // the edit test below relies on this for every untouched line.
  EXPECT_EQ(document.text_with(document.cells()), text);
  song_text::song_file song;
  std::string error;
  // song_with builds the synthesizer's song from cells; from the unedited cells it must equal the
  // song the document read.
  ASSERT_TRUE(document.song_with(document.cells(), song, error)) << error;
  EXPECT_EQ(song.patterns, document.song().patterns);
  EXPECT_EQ(song.patch_operands, document.song().patch_operands);
  EXPECT_EQ(document.track_names().front(), "lead");
  EXPECT_EQ(document.track_names().back(), "t13");
  // One unit list per voice; voice 1's unit 4 sends to amp.gain and consumes it, which the
  // instrument panel later shows as 'amp.gain (consumed)'.
  ASSERT_EQ(document.units().size(), std::size_t(show::kVoices));
  EXPECT_EQ(document.units()[0][0].label, "amp");
  EXPECT_EQ(document.units()[1][4].target, "amp.gain");
  EXPECT_TRUE(document.units()[1][4].consume);
  EXPECT_EQ(document.units()[3][1].target, "13:mix.auxgain");
}

// Each edit on the fixture, and exactly the lines it changes in the text saved.
TEST(SongDocument, EditsTouchOnlyTheirLines) {
  // Each case lists the lines its edit changes, in changed_lines' form and the fixture's line
  // numbers.
  const struct {
    const char* what;
    std::function<bool(song_editor&, std::string&)> edit;
    std::vector<std::string> lines;
  } cases[] = {
      {"a note where a release was", [](song_editor& e, std::string& m) { return e.set_code(kLead, 2 * kRow + 1, 52, m); },
       {"153: pattern 1  40  52  -   40  |   -   -   -   52  -   -   -   40  |   |   -  # lead"}},
      {"a three-digit note keeps the columns",
       [](song_editor& e, std::string& m) { return e.set_code(kLead, 2 * kRow, 100, m); },
       {"153: pattern 1  100 -   -   40  |   -   -   -   52  -   -   -   40  |   |   -  # lead"}},
      {"a long last cell moves the comment only as far as it must",
       [](song_editor& e, std::string& m) { return e.set_code(kLead, 2 * kRow + 15, 255, m); },
       {"153: pattern 1  40  -   -   40  |   -   -   -   52  -   -   -   40  |   |   255 # lead"}},
      {"a hold and a release", [](song_editor& e, std::string& m) {
         // In the text a hold is written '|' and a release '-', here in hats pattern 4 at order
         // position 2, rows 1 and 2.
         return e.set_code(kHats, 2 * kRow + 1, vx::kNoteHold, m) && e.set_code(kHats, 2 * kRow + 2, vx::kNoteRelease, m);
       },
       {"156: pattern 4  -   |   -   -   -   -   64  -   -   -   64  -   -   -   64  -  # hats"}},
      {"an order entry, a number where '0' was and '-' for silence", [](song_editor& e, std::string& m) {
         // Both entries lie on the order line of position 6, hence a single changed line.
         return e.set_order(kCtrl, 6, 5, m) && e.set_order(kHats, 6, 0, m);
       },
       {"168: 6     1    3    -    5    -    -    -    -    -    -    -    -    -    -"}},
      {"a pattern made unique: a new line after the last pattern, in its columns",
       [](song_editor& e, std::string& m) { return e.make_unique(kLead, 3, m) && e.set_code(kLead, 3 * kRow + 2, 45, m); },
       {"+159: pattern 7  40  -   45  40  |   -   -   -   52  -   -   -   40  |   |   -",
        "166: 3     7    2    4    5    -    -    -    -    -    -    -    -    -    -"}},
      {"a block transposed by an octave: each note of a pattern once",
       [](song_editor& e, std::string& m) { return e.transpose({kLead, kLead, 2 * kRow, 4 * kRow + 15}, 12, m); },
       {"153: pattern 1  52  -   -   52  |   -   -   -   64  -   -   -   52  |   |   -  # lead"}},
      {"a parameter", [](song_editor& e, std::string& m) { return e.set_operand(0, 0, 0, 120, false, m); },
       {"9:   amp: envelope attack=120 decay=60 sustain=40 release=50 gain=100"}},
      {"a waveform and its lfo", [](song_editor& e, std::string& m) {
         // Operand 6 of instrument 1's unit 1 is the wave byte; trisaw with the lfo bit set is
         // written 'trisaw+lfo'.
         return e.set_operand(1, 1, 6, vx::kTrisaw | vx::kLfo, false, m);
       },
       {"26:   oscillator transpose=76 detune=65 phase=0 color=80 shape=64 gain=96 wave=trisaw+lfo"}},
      {"filter outputs", [](song_editor& e, std::string& m) { return e.set_operand(0, 8, 2, vx::kHighPass, false, m); },
       {"17:   filter frequency=90 resonance=40 outputs=high"}},
  };
  const std::string text = fixture();
  for (const auto& c : cases) {
    // A fresh document per case, since the loop below re-reads it from the saved text.
    song_document document = read_document(text);
    song_editor editor(document);
    std::string message;
    ASSERT_TRUE(c.edit(editor, message)) << c.what << ": " << message;
    // The document's text with the editor's cells in place of the ones it read.
    const std::string saved = document.text_with(editor.state());
    EXPECT_EQ(changed_lines(text, saved), c.lines) << c.what;
    // What is saved reads back as the editor's cells.
    EXPECT_EQ(read_document(saved).cells(), editor.state()) << c.what;
    // Undone, the bytes come back; so they do after the edit was saved and read again.
    song_editor undone = editor;
    while (undone.undo(message)) {
    }
    EXPECT_EQ(document.text_with(undone.state()), text) << c.what;
    std::string error;
    // Re-read from the saved text, the document's base is now the edited bytes; rendering must
    // still give those bytes for the edited cells and the original bytes once undone, so the text
    // follows the cells, not the bytes last read.
    ASSERT_TRUE(document.read(saved, "song.txt", error)) << error;
    EXPECT_EQ(document.text_with(editor.state()), saved) << c.what;
    while (editor.undo(message)) {
    }
    EXPECT_EQ(document.text_with(editor.state()), text) << c.what;
  }
}

TEST(SongEditor, EditsThroughTheOrderSayWhereThePatternPlays) {
  const song_document document = read_document(fixture());
  song_editor editor(document);
  std::string message;
  // Row 4 * kRow + 1 is in pattern 1, which lead plays at order positions 2 to 6, so one set_code
  // changes the cell heard at all five.
  ASSERT_TRUE(editor.set_code(kLead, 4 * kRow + 1, 52, message));
  EXPECT_EQ(message, "lead row 65: E-2 (52) in pattern 1; pattern 1 plays at 5 places: all change");
  // The same cell at every position that plays pattern 1.
  for (int p = 2; p <= 6; ++p) EXPECT_EQ(editor.state().patterns[song_place_of(editor.state(), kLead, p * kRow + 1).cell], 52);

  // The copy gets the next free number, 7, since the song has patterns 0 to 6; position 4 then
  // plays it and pattern 1 is left at four places.
  ASSERT_TRUE(editor.make_unique(kLead, 4, message));
  EXPECT_EQ(message, "lead at order position 4: new pattern 7, a copy of pattern 1");
  ASSERT_TRUE(editor.set_code(kLead, 4 * kRow + 1, 53, message));
  EXPECT_EQ(message, "lead row 65: F-2 (53) in pattern 7");
  EXPECT_EQ(editor.state().patterns[song_place_of(editor.state(), kLead, 3 * kRow + 1).cell], 52);
  EXPECT_EQ(song_pattern_uses(editor.state(), 1), 4);

  // A silent entry gets a pattern of its own, a copy of silence.
  ASSERT_TRUE(editor.make_unique(kT4, 7, message));
  EXPECT_EQ(message, "t4 at order position 7: new pattern 8, a copy of pattern 0");
  // Puts 60 at row 3 of t4's new pattern 8 at position 7, which the pastes below must keep.
  ASSERT_TRUE(editor.set_code(kT4, 7 * kRow + 3, 60, message));

  // Copy and paste carry cells through the order; paste clips at the grid's edge.
  ASSERT_TRUE(editor.copy({kLead, kPad, 2 * kRow, 2 * kRow + 3}, message));
  EXPECT_EQ(message, "copied 2 tracks x 4 rows");
  // Lead's column lands in t4 at rows 8 to 11 of pattern 8.
  ASSERT_TRUE(editor.paste(kT4, 7 * kRow + 8, message));
  const auto code_at = [&](int track, int row) { return int(editor.state().patterns[song_place_of(editor.state(), track, row).cell]); };
  EXPECT_EQ(code_at(kT4, 7 * kRow + 8), 40);
  EXPECT_EQ(code_at(kT4, 7 * kRow + 9), 52);
  EXPECT_EQ(code_at(kT4, 7 * kRow + 11), 40);
  // The cut writes a release into every cell of the block, and the clipboard now holds t4's whole
  // pattern 8.
  ASSERT_TRUE(editor.cut({kT4, kT4, 7 * kRow, 7 * kRow + 15}, message));
  for (int r = 0; r < kRow; ++r) EXPECT_EQ(code_at(kT4, 7 * kRow + r), vx::kNoteRelease);
  // Pasted back; a cell past the pattern's end that is not a release refuses the paste, releases
  // that fall on silence are left out.
  EXPECT_FALSE(editor.paste(kT4, 7 * kRow + 8, message));
  EXPECT_EQ(message, "t4 is silent at order position 8 (pattern 0): make a pattern unique there or set its order entry first");
  // At row 0 of the pattern the clipboard fits exactly, restoring 60 at row 3 and 40 at row 8.
  ASSERT_TRUE(editor.paste(kT4, 7 * kRow, message)) << message;
  EXPECT_EQ(code_at(kT4, 7 * kRow + 3), 60);
  EXPECT_EQ(code_at(kT4, 7 * kRow + 8), 40);
  // Shifted by 4, clipboard row 3's 60 lands on row 7; rows 12 to 15 fall on the silent position 8
  // but hold releases, so they are left out and the paste is taken.
  ASSERT_TRUE(editor.paste(kT4, 7 * kRow + 4, message)) << message;
  EXPECT_EQ(code_at(kT4, 7 * kRow + 7), 60);

  // Undo goes back step by step, redo forward.
  const song_cells pasted = editor.state();
  // Three undos take back the two pastes and the cut, back to pattern 8 with the first paste in
  // it; the refused paste was no step.
  ASSERT_TRUE(editor.undo(message));
  ASSERT_TRUE(editor.undo(message));
  ASSERT_TRUE(editor.undo(message));
  EXPECT_EQ(code_at(kT4, 7 * kRow + 8), 40);
  EXPECT_EQ(code_at(kT4, 7 * kRow + 3), 60);
  ASSERT_TRUE(editor.redo(message));
  ASSERT_TRUE(editor.redo(message));
  ASSERT_TRUE(editor.redo(message));
  EXPECT_EQ(editor.state(), pasted);
  // After three redos nothing remains to redo.
  EXPECT_FALSE(editor.redo(message));
  EXPECT_EQ(message, "nothing to redo");
}

TEST(SongEditor, RefusalsChangeNothing) {
  const struct {
    std::function<bool(song_editor&, std::string&)> edit;
    const char* message;
  } cases[] = {
      {[](song_editor& e, std::string& m) { return e.set_code(kLead, 5, 52, m); },
       "lead is silent at order position 0 (pattern 0): make a pattern unique there or set its order entry first"},
      {[](song_editor& e, std::string& m) { return e.set_code(show::kMusicTracks, 40, 52, m); }, "no cell there"},
      {[](song_editor& e, std::string& m) { return e.set_code(kLead, 40, 256, m); }, "a note code is 2 to 255"},
      {[](song_editor& e, std::string& m) { return e.transpose({kLead, kT4, 0, 200}, 250, m); },
       "note 40 at lead row 32 would leave 2 to 255"},
      {[](song_editor& e, std::string& m) { return e.transpose({kLead, kLead, 33, 34}, 1, m); }, "no note to transpose there"},
      {[](song_editor& e, std::string& m) { return e.paste(kLead, 40, m); }, "nothing copied"},
      {[](song_editor& e, std::string& m) { return e.copy({kLead, kLead, 32, 35}, m) && e.paste(kLead, 8 * kRow, m); },
       "lead is silent at order position 8 (pattern 0): make a pattern unique there or set its order entry first"},
      {[](song_editor& e, std::string& m) { return e.make_unique(kLead, 3, m) && e.make_unique(kLead, 3, m); },
       "pattern 7 plays only here already"},
      {[](song_editor& e, std::string& m) { return e.set_order(kLead, 3, 7, m); }, "no pattern 7: the song has 0 to 6"},
      {[](song_editor& e, std::string& m) { return e.set_order(kLead, 3, 1, m); }, "lead at order position 3 plays pattern 1 already"},
      {[](song_editor& e, std::string& m) { return e.set_operand(0, 0, 0, 129, false, m); }, "attack is 0 to 128"},
      {[](song_editor& e, std::string& m) { return e.set_operand(0, 1, 1, 3, false, m); }, "that value is edited in the song file"},
      {[](song_editor& e, std::string& m) { return e.set_operand(0, 2, 3, 0, false, m); },
       "song.txt:11: instrument 0 (lead), unit 2 (oscillator tone): a sine or trisaw needs a color above 0"},
      {[](song_editor& e, std::string& m) { return e.set_operand(0, 8, 2, 0, false, m); },
       "song.txt:17: instrument 0 (lead), unit 8: bad outputs '' (low, band, high, joined by +)"},
      {[](song_editor& e, std::string& m) { return e.set_operand(0, 2, 6, vx::kSine | 0x01, false, m); },
       "the song file has no word for that value"},
      {[](song_editor& e, std::string& m) { return e.undo(m); }, "nothing to undo"},
  };
  const song_document document = read_document(fixture());
  // Each refusal starts from a fresh editor on one document; the transpose is refused because 40 +
  // 250 is 290, and set_order names the patterns 0 to 6.
  for (const auto& c : cases) {
    song_editor editor(document);
    std::string message;
    // Each chain must end refused with exactly the expected message, not a substring of it.
    EXPECT_FALSE(c.edit(editor, message)) << c.message;
    EXPECT_EQ(message, c.message);
    // Only the steps that succeeded before the refusal changed the cells: undoing them all
    // brings the document's cells back.
    while (editor.undo(message)) {
    }
    // Undoing the steps taken before the refusal, such as the first make_unique, must reach the
    // document's cells, so a refusal leaves no partial change.
    EXPECT_EQ(editor.state(), document.cells()) << c.message;
  }
}

TEST(SongEditor, ASliderHeldIsOneStep) {
  const song_document document = read_document(fixture());
  song_editor editor(document);
  std::string message;
  ASSERT_TRUE(editor.set_operand(0, 0, 4, 90, false, message));
  EXPECT_EQ(message, "lead, unit 0 (envelope amp): gain 90");
  // Held calls on the same byte fold into that step, so 90 through 99 is one undo.
  for (int v = 91; v <= 99; ++v) ASSERT_TRUE(editor.set_operand(0, 0, 4, v, true, message));
  ASSERT_TRUE(editor.set_operand(0, 0, 3, 10, true, message));  // another slider: a step of its own
  // The first undo takes back only the change on byte 3; gain stays 99, operands[4] being this
  // byte.
  ASSERT_TRUE(editor.undo(message));
  EXPECT_EQ(editor.state().operands[4], 99);
  // The second takes back the whole held gain, reaching the document's cells.
  ASSERT_TRUE(editor.undo(message));
  EXPECT_EQ(editor.state(), document.cells());
  EXPECT_FALSE(editor.undo(message));
}

// An undo ends the slider held: moving it on afterwards is a step of its own, not a change of
// the step that the undo went back to.
TEST(SongEditor, AnUndoEndsTheSliderHeld) {
  const song_document document = read_document(fixture());
  song_editor editor(document);
  std::string message;
  ASSERT_TRUE(editor.set_operand(0, 0, 3, 10, false, message));
  const song_cells first = editor.state();
  ASSERT_TRUE(editor.set_operand(0, 0, 4, 90, false, message));
  // Gain 90 then 91 held form one step.
  ASSERT_TRUE(editor.set_operand(0, 0, 4, 91, true, message));
  ASSERT_TRUE(editor.undo(message));
  ASSERT_EQ(editor.state(), first);
  // Held is true, yet after an undo it opens a new step, so the undo below returns to first with
  // release 10 kept.
  ASSERT_TRUE(editor.set_operand(0, 0, 4, 95, true, message));
  ASSERT_TRUE(editor.undo(message));
  EXPECT_EQ(editor.state(), first);
}

TEST(SongEditor, AReloadWithOtherUnitsDropsTheHistory) {
  const std::string text = fixture();
  song_document document = read_document(text);
  song_editor editor(document);
  std::string message, error;
  ASSERT_TRUE(editor.set_code(kLead, 40, 60, message));
  // The same units: the reload is a step that undo takes back.
  ASSERT_TRUE(document.read(document.text_with(editor.state()), "song.txt", error)) << error;
  editor.replace(document.cells());
  // Another unit in the file: no undo past it.
  std::string added = text;
  // Two unit lines are put before the 'outaux outgain=77' line, changing the units.
  added.insert(added.find("  outaux outgain=77"), "  pop\n  pan panning=64\n");
  ASSERT_TRUE(document.read(added, "song.txt", error)) << error;
  // With other units, replace drops every step, even the set_code before the first reload.
  editor.replace(document.cells());
  EXPECT_EQ(editor.state(), document.cells());
  EXPECT_FALSE(editor.undo(message));
}

TEST(SongView, CellsAsHeard) {
  const song_document document = read_document(fixture());
  // Rows first, then tracks: rows[row][track], each cell as heard through the order.
  const auto rows = song_shown_cells(document.cells());
  const struct {
    int track, row;
    cell_kind kind;
    int code;
    bool shared;
  } cases[] = {
      {kLead, 0, cell_kind::silence, 0, false},       // pattern 0, silence: not marked
      {kLead, 32, cell_kind::note, 40, true},         // pattern 1, played at 5 places
      {kLead, 33, cell_kind::release, 0, true},       // releases the note
      {kLead, 34, cell_kind::silence, 0, true},       // nothing sounds
      {kLead, 36, cell_kind::hold, 1, true},
      {kPad, 48 + 15, cell_kind::hold, 1, true},      // pattern 2 held into pattern 3
      {kPad, 64 + 4, cell_kind::release, 0, true},
      {kCtrl, 6 * kRow + 4, cell_kind::silence, 0, false},  // '0' in the order: pattern 0
      {kT4, 4 * kRow, cell_kind::note, 45, true},
  };
  for (const auto& c : cases) {
    const shown_cell& s = rows[std::size_t(c.row)][std::size_t(c.track)];
    EXPECT_EQ(s.kind, c.kind) << c.track << " " << c.row;
    EXPECT_EQ(s.code, c.code) << c.track << " " << c.row;
    EXPECT_EQ(s.shared, c.shared) << c.track << " " << c.row;
  }
  // A pattern made unique is no longer marked.
  song_editor editor(document);
  std::string message;
  ASSERT_TRUE(editor.make_unique(kT4, 4, message));
  // After make_unique, t4's position 4 plays pattern 7 alone, so it is no longer shared.
  EXPECT_FALSE(song_shown_cells(editor.state())[4 * kRow][kT4].shared);
  EXPECT_EQ(song_place_of(editor.state(), kT4, 4 * kRow + 3).pattern, 7);

  const struct {
    int code;
    const char* name;
  } names[] = {{40, "E-1"}, {52, "E-2"}, {49, "C#2"}, {24, "C-0"}, {143, "B-9"}, {23, "23"}, {144, "144"}, {2, "2"}};
  for (const auto& n : names) EXPECT_EQ(song_note_name(n.code), n.name);
}

// Mute and solo change only the song heard: the tracks left out play silence.
TEST(SongView, MutedAndSoloedTracksAreSilent) {
  const song_document document = read_document(fixture());
  const struct {
    track_bits muted, soloed, heard;
  } cases[] = {
      {0, 0, 0x3fff}, {1 << kLead, 0, 0x3ffe}, {0, 1 << kPad | 1 << kHats, 0b110}, {1 << kPad, 1 << kPad | 1 << kHats, 0b100}};
  for (const auto& c : cases) {
    // With any solo, only soloed tracks not muted are heard; with none, every track not muted.
    // 0x3fff sets all fourteen tracks' bits; muting pad among soloed pad and hats leaves 0b100,
    // hats alone.
    const track_bits heard = track_bits_heard(c.muted, c.soloed);
    EXPECT_EQ(heard, c.heard);
    song_text::song_file song = document.song();
    // Silencing sets each unheard track's order entries to 0, the fixture's silent pattern, and
    // leaves the patterns alone.
    ASSERT_TRUE(song_silence_tracks(song, heard));
    EXPECT_EQ(song.patterns, document.song().patterns) << "pattern 0 is the fixture's silence";
    for (int t = 0; t < show::kMusicTracks; ++t)
      for (int p = 0; p < show::kOrderPositions; ++p) {
        // Order entries are track-major: all of a track's positions, then the next track's.
        const std::size_t at = std::size_t(t * show::kOrderPositions + p);
        EXPECT_EQ(song.tracks[at], (heard >> t & 1) ? document.song().tracks[at] : 0) << t << " " << p;
      }
  }
  // A song without a silent pattern gets one.
  song_editor editor(document);
  std::string message;
  // Gives t4 a pattern 7 of its own with 60 at its row 0.
  ASSERT_TRUE(editor.make_unique(kT4, 7, message) && editor.set_code(kT4, 7 * kRow, 60, message));
  song_cells cells = editor.state();
  // Pattern 7's cells, the last pattern's, copied over pattern 0, so pattern 0 plays a note.
  std::copy(cells.patterns.begin() + 7 * kRow, cells.patterns.end(), cells.patterns.begin());  // pattern 0 sounds
  song_text::song_file song = document.song();
  song.patterns = cells.patterns;
  ASSERT_TRUE(song_silence_tracks(song, 0x3ffe));
  // No pattern is silent now, so one of kRow cells is added, as pattern 8.
  ASSERT_EQ(song.patterns.size(), cells.patterns.size() + kRow);
  // Entry 2 is lead at position 2, muted by 0x3ffe, so it points to the new silent pattern 8.
  EXPECT_EQ(song.tracks[2], 8);
}

TEST(SongInstrument, UnitsAsControls) {
  const song_document document = read_document(fixture());
  // One panel entry per unit of instrument 1, titled by label and type.
  const auto panel = song_instrument_panel(document, document.cells(), 1);
  ASSERT_EQ(panel.size(), document.units()[1].size());
  EXPECT_EQ(panel[0].title, "amp: envelope");
  ASSERT_EQ(panel[0].controls.size(), 5u);
  EXPECT_EQ(panel[0].controls[0].name, "attack");
  EXPECT_EQ(panel[0].controls[0].value, 40);
  using kind = panel_control::kind;
  // The LFO: trisaw chosen, lfo on.
  const auto& lfo = panel[3];
  EXPECT_EQ(lfo.title, "oscillator");
  ASSERT_EQ(lfo.controls.size(), 8u);
  EXPECT_EQ(lfo.controls[6].type, kind::choice);
  // A choice's value indexes its options; the fixture's wave byte picks trisaw.
  EXPECT_EQ(lfo.controls[6].options[std::size_t(lfo.controls[6].value)].first, "trisaw");
  EXPECT_EQ(lfo.controls[7].type, kind::flag);
  EXPECT_EQ(lfo.controls[7].name, "lfo");
  EXPECT_EQ(lfo.controls[7].value, 1);
  // Choosing pulse keeps the lfo; turning the lfo off keeps the waveform.
  EXPECT_EQ(panel_control_byte(lfo.controls[6], 2), vx::kPulse | vx::kLfo);
  EXPECT_EQ(panel_control_byte(lfo.controls[7], 0), vx::kTrisaw);
  // The send shows where it goes; the delay its lengths.
  EXPECT_EQ(panel[4].title, "send");
  EXPECT_EQ(panel[4].controls[1].type, kind::shown);
  EXPECT_EQ(panel[4].controls[1].text, "amp.gain (consumed)");
  // Unit 5's controls include flags named low and high, off and on in the fixture.
  EXPECT_EQ(panel[5].controls[2].name, "low");
  EXPECT_EQ(panel[5].controls[2].value, 0);
  EXPECT_EQ(panel[5].controls[4].name, "high");
  EXPECT_EQ(panel[5].controls[4].value, 1);
  // Unit 7's lengths are given as text.
  EXPECT_EQ(panel[7].controls[4].text, "18");
  EXPECT_EQ(panel[7].controls[5].text, "8");

  // A control changed through the editor gives a new song the synthesizer takes.
  song_editor editor(document);
  std::string message, error;
  // The control gives the byte index it edits; set_operand stores the rebuilt byte, and song_with
  // carries it into the song's patch operands.
  ASSERT_TRUE(editor.set_operand(1, 3, lfo.controls[6].byte, panel_control_byte(lfo.controls[6], 2), false, message)) << message;
  song_text::song_file song;
  ASSERT_TRUE(document.song_with(editor.state(), song, error)) << error;
  EXPECT_EQ(song.patch_operands, editor.state().operands);
  EXPECT_NE(song.patch_operands, document.song().patch_operands);
  EXPECT_EQ(song_instrument_panel(document, editor.state(), 1)[3].controls[6].value, 2);
}

}  // namespace
