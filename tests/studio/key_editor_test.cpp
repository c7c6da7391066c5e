// The studio's edits on a small fixture keys file, without a window: each case applies edits to
// the fixture's keys and checks zoom's keys after them, whether the last edit was taken, and its
// one-line message.
#include "studio/key_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/read_text_file.h"
#include "studio/key_document.h"
#include "tracks/slot_names.h"

namespace {

using tracks::kLinear;
using tracks::kRamp;
using tracks::kSmooth;
using tracks::kStep;

// Index into key_state::tracks, found by name at compile time; the Edits cases also give it as a
// block's first track.
constexpr int kZoom = tracks::track_index("zoom");
// The copy case takes zoom and this track as one block and checks this track's keys inside its own
// lambda, because each case's expectations cover zoom alone.
constexpr int kJuliaX = tracks::track_index("julia#cx");  // zoom's neighbour to the right, one key at row 0

// Reads the fixture afresh on each call, so every editor starts from the same keys; EXPECT is used
// rather than ASSERT because gtest's ASSERT macros return from the function and so fit only
// functions returning void.
key_state fixture_keys() {
  std::string text, error;
  key_document document;
  EXPECT_TRUE(read_text_file(FIXTURE_KEYS, text, error)) << error;
  EXPECT_TRUE(document.read(text, FIXTURE_KEYS, error)) << error;
  return document.keys();
}

// The fixture's zoom: 1 linear at 0, 2.5 smooth at 16, 0.156 (40/256) step at 32.
const std::vector<row_key> kZoomKeys = {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}};

TEST(KeyEditor, Edits) {
  // Each case chains calls with &&, so the first refusal ends the chain and its message is the one
  // checked. The one || chain runs set_value only because next_curve on the last key is refused,
  // and set_value's message then replaces the refusal's.
  const struct {
    const char* what;
    std::function<bool(key_editor&, std::string&)> edit;  // the last edit's answer
    // What the whole chain returns, not each call: a chain with taken steps and then a refusal
    // expects false, and the earlier steps stay in zoom, as 'nudge past the range' keeps 32767.
    bool taken;
    // Zoom's whole key list after the edits, values in 256ths: 256 is 1, 384 is 1.5 and 32767 is
    // the top, 127.99609375. 'values scaled' turns 256, 640 and 40 into -384, -960 and -60 by
    // -1.5; 'values offset' subtracts 0.5, that is 128, from the keys in rows 10 to 40 only, so
    // 640 becomes 512, 40 becomes -88, and row 0 keeps 256.
    std::vector<row_key> zoom;
    // Matched as a substring of the message, so a case may give only its telling part, as 'stays
    // within -128' does; -128 is -32768 in 256ths, the bottom of the range.
    const char* says;
  } cases[] = {
      {"a new key takes the curve before it", [](key_editor& e, std::string& m) { return e.set_value(kZoom, 8, 384, m); },
       true, {{0, 256, kLinear}, {8, 384, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}}, "zoom row 8: 1.5 linear"},
      {"a key set keeps its curve", [](key_editor& e, std::string& m) { return e.set_value(kZoom, 16, -64, m); },
       true, {{0, 256, kLinear}, {16, -64, kSmooth}, {32, 40, kStep}}, "zoom row 16: -0.25 smooth"},
      {"a key past the last is the last: a step",
       [](key_editor& e, std::string& m) { return e.next_curve(kZoom, 32, m) || e.set_value(kZoom, 40, 1, m); }, true,
       {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}, {40, 1, kStep}}, "zoom row 40: 0.004 step"},
      {"curves go round", [](key_editor& e, std::string& m) { return e.next_curve(kZoom, 16, m) && e.next_curve(kZoom, 16, m); },
       true, {{0, 256, kLinear}, {16, 640, kStep}, {32, 40, kStep}}, "zoom row 16: 2.5 step"},
      {"the last key stays a step", [](key_editor& e, std::string& m) { return e.next_curve(kZoom, 32, m); }, false,
       kZoomKeys, "the last key of zoom stays a step"},
      {"no curve without a key", [](key_editor& e, std::string& m) { return e.next_curve(kZoom, 5, m); }, false,
       kZoomKeys, "no key at zoom row 5"},
      {"delete", [](key_editor& e, std::string& m) { return e.remove(kZoom, 16, m); }, true,
       {{0, 256, kLinear}, {32, 40, kStep}}, "zoom row 16: removed"},
      {"the last key deleted: the one before becomes a step", [](key_editor& e, std::string& m) { return e.remove(kZoom, 32, m); },
       true, {{0, 256, kLinear}, {16, 640, kStep}}, "the key before holds to the end as a step"},
      {"row 0 stays", [](key_editor& e, std::string& m) { return e.remove(kZoom, 0, m); }, false, kZoomKeys,
       "the key at row 0 of zoom stays"},
      {"nudge up a 16th", [](key_editor& e, std::string& m) { return e.nudge(kZoom, 16, 16, m); }, true,
       {{0, 256, kLinear}, {16, 656, kSmooth}, {32, 40, kStep}}, "zoom row 16: 2.562 smooth"},
      {"nudge past the range", [](key_editor& e, std::string& m) { return e.set_value(kZoom, 16, 32767, m) && e.nudge(kZoom, 16, 1, m); },
       false, {{0, 256, kLinear}, {16, 32767, kSmooth}, {32, 40, kStep}}, "stays within -128 to 127.99609375"},
      {"copy two tracks, paste lower", [](key_editor& e, std::string& m) {
         // Rows 0 to 16 of zoom and julia#cx hold three keys: zoom's at 0 and 16 and julia#cx's at
         // 0. Pasted at row 100 they land at 100 and 116 in zoom and at 100 in julia#cx; zoom's
         // copy of the smooth key from 16 becomes its last key at 116, so it comes in as a step.
         return e.copy({kZoom, kJuliaX, 0, 16}, m) && e.paste(kZoom, 100, m) &&
                e.state().tracks[kJuliaX] == std::vector<row_key>{{0, 0, kStep}, {100, 0, kStep}};
       }, true, {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}, {100, 256, kLinear}, {116, 640, kStep}},
       "3 keys pasted"},
      {"paste off the grid's end", [](key_editor& e, std::string& m) {
         // The keys at 16 and 32 land at 1000 and 1016; only 1000 is kept, since 1016 lies past
         // kLastKeyRow, which the insert case's message gives as row 1008, and the kept key, now
         // zoom's last, is a step.
         return e.copy({kZoom, kZoom, 16, 32}, m) && e.paste(kZoom, 1000, m);
       }, true, {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}, {1000, 640, kStep}},
       "1 key pasted, 1 outside the grid left out"},
      {"cut keeps row 0", [](key_editor& e, std::string& m) { return e.cut({kZoom, kZoom, 0, 20}, m); }, true,
       {{0, 256, kLinear}, {32, 40, kStep}}, "2 keys copied and cut but those at row 0"},
      {"nothing to paste", [](key_editor& e, std::string& m) { return e.paste(kZoom, 3, m); }, false, kZoomKeys,
       "nothing copied"},
      {"undo", [](key_editor& e, std::string& m) { return e.remove(kZoom, 16, m) && e.undo(m); }, true, kZoomKeys,
       "undone"},
      {"redo", [](key_editor& e, std::string& m) { return e.remove(kZoom, 16, m) && e.undo(m) && e.redo(m); }, true,
       {{0, 256, kLinear}, {32, 40, kStep}}, "redone"},
      {"an edit after undo forgets the redo", [](key_editor& e, std::string& m) {
         // The nudge after the undo is a new step, so the remove's redo is gone: the chain ends
         // refused at redo, with row 16 back from the undo and the nudge's 40 to 41 at row 32
         // kept.
         return e.remove(kZoom, 16, m) && e.undo(m) && e.nudge(kZoom, 32, 1, m) && e.redo(m);
       }, false, {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 41, kStep}}, "nothing to redo"},
      {"nothing to undo", [](key_editor& e, std::string& m) { return e.undo(m); }, false, kZoomKeys, "nothing to undo"},
      {"a nudge onto the top of the range", [](key_editor& e, std::string& m) {
         // 32751 plus a 16th, 16, is 32767, exactly the top of the range, so the nudge is taken
         // and shows as 127.996.
         return e.set_value(kZoom, 16, 32751, m) && e.nudge(kZoom, 16, 16, m);
       }, true, {{0, 256, kLinear}, {16, 32767, kSmooth}, {32, 40, kStep}}, "zoom row 16: 127.996 smooth"},
      {"a nudge past the top by a 16th", [](key_editor& e, std::string& m) {
         // 32752 plus 16 would be 32768, one past the top: the nudge is refused and the value
         // stays 32752.
         return e.set_value(kZoom, 16, 32752, m) && e.nudge(kZoom, 16, 16, m);
       }, false, {{0, 256, kLinear}, {16, 32752, kSmooth}, {32, 40, kStep}}, "zoom row 16: the value stays within"},
      {"a nudge past the bottom", [](key_editor& e, std::string& m) {
         // -32768 is -128, the bottom; one 256th lower is refused.
         return e.set_value(kZoom, 16, -32768, m) && e.nudge(kZoom, 16, -1, m);
       }, false, {{0, 256, kLinear}, {16, -32768, kSmooth}, {32, 40, kStep}}, "stays within -128"},
      {"a row inserted at a key moves it and those after",
       [](key_editor& e, std::string& m) { return e.insert_row({kZoom, kZoom, 16, 16}, m); }, true,
       {{0, 256, kLinear}, {17, 640, kSmooth}, {33, 40, kStep}}, "a row inserted at row 16 in zoom"},
      {"a row inserted between keys", [](key_editor& e, std::string& m) { return e.insert_row({kZoom, kZoom, 20, 30}, m); },
       true, {{0, 256, kLinear}, {16, 640, kSmooth}, {33, 40, kStep}}, "a row inserted at row 20 in zoom"},
      {"no row inserted at row 0", [](key_editor& e, std::string& m) { return e.insert_row({kZoom, kZoom, 0, 0}, m); },
       false, kZoomKeys, "every track starts at row 0"},
      {"no row inserted after the last key", [](key_editor& e, std::string& m) { return e.insert_row({kZoom, kZoom, 40, 40}, m); },
       false, kZoomKeys, "no keys from row 40 on to move"},
      {"no row inserted that pushes a key off the grid", [](key_editor& e, std::string& m) {
         // The set_value is taken, putting a key at kLastKeyRow; the insert at row 20 would move
         // it and every key from 20 on a row later, off the grid, so the whole insert is refused
         // and not even the key at 32 moves.
         return e.set_value(kZoom, kLastKeyRow, 1, m) && e.insert_row({kZoom, kZoom, 20, 20}, m);
       }, false, {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}, {kLastKeyRow, 1, kStep}},
       "zoom row 1008 would leave the grid: no row inserted"},
      {"a row deleted with its key", [](key_editor& e, std::string& m) { return e.delete_row({kZoom, kZoom, 16, 16}, m); },
       true, {{0, 256, kLinear}, {31, 40, kStep}}, "row 16 deleted in zoom"},
      {"a row deleted between keys", [](key_editor& e, std::string& m) { return e.delete_row({kZoom, kZoom, 3, 3}, m); },
       true, {{0, 256, kLinear}, {15, 640, kSmooth}, {31, 40, kStep}}, "row 3 deleted in zoom"},
      {"row 0 is not deleted", [](key_editor& e, std::string& m) { return e.delete_row({kZoom, kZoom, 0, 0}, m); }, false,
       kZoomKeys, "row 0 stays"},
      {"a key a row later", [](key_editor& e, std::string& m) { return e.move_keys({kZoom, kZoom, 16, 16}, 1, m); }, true,
       {{0, 256, kLinear}, {17, 640, kSmooth}, {32, 40, kStep}}, "zoom row 16 moved to row 17"},
      {"a block a row earlier", [](key_editor& e, std::string& m) { return e.move_keys({kZoom, kZoom, 10, 40}, -1, m); },
       true, {{0, 256, kLinear}, {15, 640, kSmooth}, {31, 40, kStep}}, "2 keys moved a row earlier"},
      {"keys moving within their block", [](key_editor& e, std::string& m) {
         // Both keys in rows 16 and 17 move a row later together: 17 goes to 18 and 16 takes the
         // row 17 that the block itself leaves, so the move is taken. The new key at 17 took 16's
         // smooth curve when it was set.
         return e.set_value(kZoom, 17, 1, m) && e.move_keys({kZoom, kZoom, 16, 17}, 1, m);
       }, true, {{0, 256, kLinear}, {17, 640, kSmooth}, {18, 1, kSmooth}, {32, 40, kStep}}, "2 keys moved a row later"},
      {"a key refused onto another", [](key_editor& e, std::string& m) {
         // Only row 16 is in the block, and row 17 outside it already holds a key, so the move is
         // refused and both keys stay.
         return e.set_value(kZoom, 17, 1, m) && e.move_keys({kZoom, kZoom, 16, 16}, 1, m);
       }, false, {{0, 256, kLinear}, {16, 640, kSmooth}, {17, 1, kSmooth}, {32, 40, kStep}},
       "zoom row 17 holds a key: nothing moved"},
      {"the key at row 0 stays", [](key_editor& e, std::string& m) { return e.move_keys({kZoom, kZoom, 0, 16}, 1, m); },
       false, kZoomKeys, "the key at row 0 of zoom stays"},
      {"no key off the grid's end", [](key_editor& e, std::string& m) {
         // The key at kLastKeyRow lies in rows 1000 to 1008 and has no row after it on the grid,
         // so nothing in the block moves.
         return e.set_value(kZoom, kLastKeyRow, 1, m) && e.move_keys({kZoom, kZoom, 1000, 1008}, 1, m);
       }, false, {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}, {kLastKeyRow, 1, kStep}},
       "would leave the grid: nothing moved"},
      {"values scaled", [](key_editor& e, std::string& m) { return e.scale_values({kZoom, kZoom, 0, 32}, "-1.5", m); }, true,
       {{0, -384, kLinear}, {16, -960, kSmooth}, {32, -60, kStep}}, "3 keys scaled by -1.5"},
      {"values scaled out of range", [](key_editor& e, std::string& m) { return e.scale_values({kZoom, kZoom, 0, 32}, "100", m); },
       false, kZoomKeys, "zoom row 16: the value would leave -128 to 127.99609375: nothing changed"},
      {"a factor not a plain decimal", [](key_editor& e, std::string& m) { return e.scale_values({kZoom, kZoom, 0, 32}, "1e3", m); },
       false, kZoomKeys, "'1e3' is not a factor"},
      {"values offset", [](key_editor& e, std::string& m) { return e.offset_values({kZoom, kZoom, 10, 40}, "-0.5", m); }, true,
       {{0, 256, kLinear}, {16, 512, kSmooth}, {32, -88, kStep}}, "2 keys offset by -0.5"},
      {"no keys to offset", [](key_editor& e, std::string& m) { return e.offset_values({kZoom, kZoom, 1, 15}, "1", m); },
       false, kZoomKeys, "no keys there to change"},
  };
  for (const auto& c : cases) {
    // A fresh editor per case: its undo history and clipboard start empty, which 'nothing to
    // paste' and 'nothing to undo' rely on.
    key_editor editor(fixture_keys());
    std::string message;
    // The message goes into the failure output so a wrong answer shows what the editor said.
    EXPECT_EQ(c.edit(editor, message), c.taken) << c.what << ": " << message;
    // The whole track is compared, curves included, so an edit that also changed another key's
    // curve fails here.
    EXPECT_EQ(editor.state().tracks[kZoom], c.zoom) << c.what;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
  }
}

// Every edit is one step back, for the whole session; a refused edit is none.
TEST(KeyEditor, UndoesEveryStepBackToTheStart) {
  const key_state start = fixture_keys();
  key_editor editor(start);
  std::string m;
  // One state per taken edit, starting with the fixture's: undoing from the end must meet them in
  // reverse order.
  std::vector<key_state> states = {editor.state()};
  ASSERT_TRUE(editor.set_value(kZoom, 4, 3, m));
  states.push_back(editor.state());
  // A refused edit records nothing here; were it an undo step, the loop below would fall one state
  // behind.
  ASSERT_FALSE(editor.remove(kZoom, 0, m));
  // A bookmark toggle is an undo step too, and key_state comparison includes bookmarks, so undoing
  // it must bring back the fixture's bookmarks.
  ASSERT_TRUE(editor.toggle_bookmark(20, m));
  states.push_back(editor.state());
  ASSERT_TRUE(editor.next_curve(kZoom, 4, m));
  states.push_back(editor.state());
  // With four states recorded, i runs 3, 2, 1, each undo landing on states[i - 1].
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(editor.undo(m));
    EXPECT_EQ(editor.state(), states[i - 1]) << i;
  }
  EXPECT_EQ(editor.state(), start);
  // Back at the start, there is nothing left to undo.
  EXPECT_FALSE(editor.undo(m));
}

// Blocks count the grid's columns, which follow the keys file: the fixture's zoom comes first,
// then cam#x.
TEST(KeyEditor, BlocksFollowTheFilesColumns) {
  std::string text, error;
  key_document document;
  // Reads the document directly because columns() comes from the document, not from key_state.
  ASSERT_TRUE(read_text_file(FIXTURE_KEYS, text, error) && document.read(text, FIXTURE_KEYS, error)) << error;
  constexpr int kCamX = tracks::track_index("cam#x");
  // Columns follow the file, so column 0 is zoom and column 1 cam#x, whatever their track indices
  // are.
  ASSERT_EQ(document.columns()[0], kZoom);
  ASSERT_EQ(document.columns()[1], kCamX);
  ASSERT_EQ(document.columns()[2], tracks::track_index("cam#y"));
  key_editor editor(document.keys());
  // With columns set, block ends and paste targets below are column numbers: 0 to 1 is zoom and
  // cam#x.
  editor.set_columns(document.columns());
  std::string m;
  // Three keys: zoom's at 0 and 16 and cam#x's at 0.
  ASSERT_TRUE(editor.copy({0, 1, 0, 16}, m));
  EXPECT_EQ(m, "3 keys copied");
  ASSERT_TRUE(editor.paste(0, 100, m));
  // The same result as the Edits copy case, with cam#x taking the place julia#cx had there.
  EXPECT_EQ(editor.state().tracks[kZoom],
            (std::vector<row_key>{{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}, {100, 256, kLinear}, {116, 640, kStep}}));
  EXPECT_EQ(editor.state().tracks[kCamX], (std::vector<row_key>{{0, 0, kStep}, {100, 0, kStep}}));
}

// Time edits in the selection's tracks, counted in the file's columns (not the tracks' own order).
TEST(KeyEditor, TimeEditsInTheSelectionsTracks) {
  std::string text, error;
  key_document document;
  ASSERT_TRUE(read_text_file(FIXTURE_KEYS, text, error) && document.read(text, FIXTURE_KEYS, error)) << error;
  constexpr int kCamX = tracks::track_index("cam#x");
  key_editor editor(document.keys());
  editor.set_columns(document.columns());
  std::string m;
  // Gives cam#x a key at 20, beyond the row inserted below.
  ASSERT_TRUE(editor.set_value(kCamX, 20, 5, m));
  // The block is columns 0 to 1 at row 18: keys at or after 18 move a row later in both tracks,
  // zoom's 32 to 33 and cam#x's 20 to 21, while zoom's 16 stays.
  ASSERT_TRUE(editor.insert_row({0, 1, 18, 18}, m)) << m;
  EXPECT_EQ(m, "a row inserted at row 18 in 2 tracks");
  EXPECT_EQ(editor.state().tracks[kZoom], (std::vector<row_key>{{0, 256, kLinear}, {16, 640, kSmooth}, {33, 40, kStep}}));
  EXPECT_EQ(editor.state().tracks[kCamX], (std::vector<row_key>{{0, 0, kStep}, {21, 5, kStep}}));
  // Undo brings cam#x's key back to 20 before the move below.
  ASSERT_TRUE(editor.undo(m));
  EXPECT_EQ(editor.state().tracks[kCamX], (std::vector<row_key>{{0, 0, kStep}, {20, 5, kStep}}));
  // Rows 16 to 20 of both columns hold zoom's 16 and cam#x's 20, the two keys moved; zoom's 32
  // lies outside the block.
  ASSERT_TRUE(editor.move_keys({0, 1, 16, 20}, -1, m)) << m;
  EXPECT_EQ(m, "2 keys moved a row earlier");
  EXPECT_EQ(editor.state().tracks[kCamX], (std::vector<row_key>{{0, 0, kStep}, {19, 5, kStep}}));
}

TEST(KeyEditor, Bookmarks) {
  key_editor editor(fixture_keys());
  // The fixture's two bookmarks, each with its text.
  ASSERT_EQ(editor.state().bookmarks, (std::vector<bookmark>{{4, "an early mark"}, {16, "the beat"}}));
  std::string m;
  // Toggling a row without a bookmark adds one with no text.
  EXPECT_TRUE(editor.toggle_bookmark(10, m));
  EXPECT_EQ(m, "bookmark at row 10");
  // Toggling a bookmarked row removes it, text and all.
  EXPECT_TRUE(editor.toggle_bookmark(16, m));
  EXPECT_EQ(m, "bookmark at row 16 removed");
  EXPECT_EQ(editor.state().bookmarks, (std::vector<bookmark>{{4, "an early mark"}, {10, ""}}));
  // The text is trimmed of spaces and tabs at both ends before it is kept.
  EXPECT_TRUE(editor.set_bookmark(10, "  the drop\t", m));
  EXPECT_EQ(m, "bookmark at row 10: the drop");
  // Empty text keeps the bookmark and clears its text; the message then has no colon.
  EXPECT_TRUE(editor.set_bookmark(4, "", m));
  EXPECT_EQ(m, "bookmark at row 4");
  // A line break in the text is refused and adds no bookmark at row 20, as the final list shows.
  EXPECT_FALSE(editor.set_bookmark(20, "two\nlines", m));
  EXPECT_EQ(m, "a bookmark's text is one line of text");
  EXPECT_EQ(editor.state().bookmarks, (std::vector<bookmark>{{4, ""}, {10, "the drop"}}));
}

// A jump goes to the next bookmark after the row, also from a bookmarked row; a track's keys the same.
TEST(KeyState, TheNearestBookmarkAndKeyBesideARow) {
  const key_state keys = fixture_keys();
  const struct {
    int row;
    bool after;
    int bookmark, zoom_key;  // -1: none
  } cases[] = {{4, true, 16, 16}, {16, true, -1, 32}, {16, false, 4, 0}, {4, false, -1, 0},
               {0, false, -1, -1}, {10, true, 16, 16}, {32, true, -1, -1}, {1008, false, 16, 32}};
  // Both lookups look strictly past the row: from 16 the bookmark after is none and the one before
  // is 4, never 16 itself; from 32 no zoom key lies after, and from 1008 the nearest before are
  // bookmark 16 and key 32.
  for (const auto& c : cases) {
    // A pointer into keys, or null when nothing lies on that side.
    const bookmark* mark = bookmark_beside(keys, c.row, c.after);
    EXPECT_EQ(mark ? mark->row : -1, c.bookmark) << c.row << (c.after ? " after" : " before");
    const row_key* key = key_beside(keys, kZoom, c.row, c.after);
    EXPECT_EQ(key ? key->row : -1, c.zoom_key) << c.row << (c.after ? " after" : " before");
  }
}

}  // namespace
