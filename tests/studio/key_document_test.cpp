// The save that keeps the keys file: the text written for the studio's keys keeps every other
// line byte for byte, and reads back as exactly those keys. On the fixture, and on the show's own
// tracks/keys.txt with what is expected of it derived from the file as it stands.
#include "studio/key_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/read_text_file.h"
#include "studio/key_editor.h"
#include "tracks/keys_text.h"
#include "tracks/slot_names.h"

namespace {

constexpr int kZoom = tracks::track_index("zoom");

std::string file_text(const std::string& path) {
  std::string text, error;
  EXPECT_TRUE(read_text_file(path, text, error)) << error;
  return text;
}

key_document read_document(const std::string& text) {
  key_document document;
  std::string error;
  EXPECT_TRUE(document.read(text, "keys", error)) << error;
  return document;
}

// The text after the edits, checked to read back as the editor's keys.
std::string saved_after(const std::string& text, const std::function<void(key_editor&)>& edits) {
  const key_document document = read_document(text);
  key_editor editor(document.keys());
  edits(editor);
  const std::string saved = document.text_with(editor.state());
  EXPECT_EQ(read_document(saved).keys(), editor.state()) << saved;
  return saved;
}

TEST(KeyDocument, EditsTouchOnlyTheirLines) {
  const std::string fixture = file_text(FIXTURE_KEYS);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = fixture;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const struct {
    const char* what;
    std::function<void(key_editor&)> edits;
    std::string saved;
  } cases[] = {
      {"no edit", [](key_editor&) {}, fixture},
      {"a value in its columns, comment kept",
       [](key_editor& e) { std::string m; e.set_value(kZoom, 0, 3, m); },
       replaced("zoom      0      1  linear  # rises", "zoom      0   0.01  linear  # rises")},
      {"a longer value pushes on, the comment keeps its column",
       [](key_editor& e) { std::string m; e.set_value(kZoom, 32, -3001, m); },
       replaced("zoom     32  0.156  step    # held", "zoom     32 -11.723  step   # held")},
      {"a curve", [](key_editor& e) { std::string m; e.next_curve(kZoom, 0, m); },
       replaced("zoom      0      1  linear  # rises", "zoom      0      1  smooth  # rises")},
      {"a new key after its track's previous one, in its columns",
       [](key_editor& e) { std::string m; e.set_value(kZoom, 20, 128, m); },
       replaced("zoom     16    2.5  smooth\n", "zoom     16    2.5  smooth\nzoom     20    0.5  smooth\n")},
      {"a removed key's line goes with its comment", [](key_editor& e) { std::string m; e.remove(kZoom, 32, m); },
       replaced("zoom     16    2.5  smooth\nzoom     32  0.156  step    # held\n", "zoom     16    2.5  step\n")},
      {"undone, the line comes back as it was", [](key_editor& e) {
         std::string m;
         e.remove(kZoom, 32, m);
         e.undo(m);
       }, fixture},
      {"a bookmark after the one before it", [](key_editor& e) { std::string m; e.toggle_bookmark(9, m); },
       replaced("#@ 4 an early mark\n", "#@ 4 an early mark\n#@ 9\n")},
      {"a bookmark before the first by row", [](key_editor& e) { std::string m; e.toggle_bookmark(2, m); },
       replaced("#@ 4 an early mark\n", "#@ 2\n#@ 4 an early mark\n")},
      {"a bookmark removed", [](key_editor& e) { std::string m; e.toggle_bookmark(16, m); },
       replaced("#@ 16 the beat\n", "")},
      {"a bookmark named in its line", [](key_editor& e) { std::string m; e.set_bookmark(16, "the drop", m); },
       replaced("#@ 16 the beat\n", "#@ 16 the drop\n")},
      {"a key moved in time keeps its line, comment and columns",
       [](key_editor& e) { std::string m; e.move_keys({kZoom, kZoom, 32, 32}, -1, m); },
       replaced("zoom     32  0.156  step    # held", "zoom     31  0.156  step    # held")},
      {"a row inserted: the later keys' lines take their new rows",
       [](key_editor& e) { std::string m; e.insert_row({kZoom, kZoom, 10, 10}, m); },
       replaced("zoom     16    2.5  smooth\nzoom     32  0.156  step    # held",
                "zoom     17    2.5  smooth\nzoom     33  0.156  step    # held")},
      {"a row deleted with its key's line", [](key_editor& e) { std::string m; e.delete_row({kZoom, kZoom, 16, 16}, m); },
       replaced("zoom     16    2.5  smooth\nzoom     32  0.156  step    # held", "zoom     31  0.156  step    # held")},
  };
  for (const auto& c : cases) EXPECT_EQ(saved_after(fixture, c.edits), c.saved) << c.what;
}

// A file's lines, split at '\n'.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// An edit undone and saved again brings back its line as it was written, even where its value
// was not written as the shortest decimal.
TEST(KeyDocument, UndoneBringsBackTheSpelling) {
  std::string text = file_text(FIXTURE_KEYS);
  const std::string written = "zoom     16    2.5  smooth", spelled = "zoom     16  2.500  smooth";
  ASSERT_NE(text.find(written), std::string::npos);
  text.replace(text.find(written), written.size(), spelled);
  key_document document = read_document(text);
  key_editor editor(document.keys());
  std::string m, error;
  ASSERT_TRUE(editor.nudge(kZoom, 16, 16, m)) << m;
  const std::string edited = document.text_with(editor.state());
  EXPECT_NE(edited.find("zoom     16  2.562  smooth"), std::string::npos) << edited;
  ASSERT_TRUE(document.read(edited, "keys", error)) << error;  // saved
  ASSERT_TRUE(editor.undo(m));
  EXPECT_EQ(document.text_with(editor.state()), text);
}

// The show's own keys file, whatever an author has made of it: no edit gives the same bytes;
// a nudge of a key changes exactly that key's line, its value now written shortest; undone and
// saved again, the bytes come back.
TEST(KeyDocument, TheShowsKeysFile) {
  const std::string original = file_text(SOURCE_DIR "/tracks/keys.txt");
  key_document document = read_document(original);
  key_editor editor(document.keys());
  EXPECT_EQ(document.text_with(editor.state()), original);

  // The first key in the file's track order that a nudge up can move.
  constexpr int kNudge = 16;
  int track = -1;
  row_key key;
  for (const int t : document.columns()) {
    for (const row_key& k : document.keys().tracks[std::size_t(t)])
      if (k.value + kNudge <= tracks::kHighestValue) {
        track = t;
        key = k;
        break;
      }
    if (track >= 0) break;
  }
  ASSERT_GE(track, 0) << "no key of the show's keys file can be nudged up";
  std::string m;
  ASSERT_TRUE(editor.nudge(track, key.row, kNudge, m)) << m;
  const std::string edited = document.text_with(editor.state());
  const std::vector<std::string> before = lines_of(original), after = lines_of(edited);
  ASSERT_EQ(before.size(), after.size());
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) differ.push_back(i);
  ASSERT_EQ(differ.size(), 1u);
  const std::vector<std::string_view> was = tracks::key_words(before[differ[0]]), is = tracks::key_words(after[differ[0]]);
  ASSERT_EQ(was.size(), 4u);
  ASSERT_EQ(is.size(), 4u);
  EXPECT_EQ(was[0], tracks::kTrackNames[std::size_t(track)]);
  EXPECT_EQ(was[1], std::to_string(key.row));
  EXPECT_EQ(is[0], was[0]);
  EXPECT_EQ(is[1], was[1]);
  EXPECT_EQ(is[2], tracks::key_value_text(key.value + kNudge));
  EXPECT_EQ(is[3], was[3]);
  const std::size_t row_end = std::size_t(was[1].data() - before[differ[0]].data()) + was[1].size();
  EXPECT_EQ(after[differ[0]].substr(0, row_end), before[differ[0]].substr(0, row_end));  // name and row as written

  std::string error;
  ASSERT_TRUE(document.read(edited, "keys", error)) << error;  // saved
  ASSERT_TRUE(editor.undo(m));
  EXPECT_EQ(document.text_with(editor.state()), original);
}

// The grid's promises on files unlike the fixture: each case reads `text`, edits, and saves.
TEST(KeyDocument, EditsOnOtherFiles) {
  const std::string fixture = file_text(FIXTURE_KEYS);
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // fog's line first, with a second key: the grid's first column is fog, the second zoom.
  const std::string fog_first = "fog 0 0 linear\nfog 20 1 step\n" + replaced(fixture, "fog 0 0 step\n", "");
  const std::string no_bookmarks = replaced(replaced(fixture, "#@ 16 the beat\n", ""), "#@ 4 an early mark\n", "");
  const std::string padded = replaced(fixture, "zoom     16    2.5  smooth", "zoom     16  2.500  smooth");
  const struct {
    const char* what;
    std::string text;
    std::function<void(key_editor&)> edits;
    std::string saved;
  } cases[] = {
      {"a block cut in the file's columns", fog_first,
       [](key_editor& e) { std::string m; e.cut({0, 0, 10, 30}, m); },
       replaced(fog_first, "fog 0 0 linear\nfog 20 1 step\n", "fog 0 0 step\n")},
      {"a bookmark added to a file with none", no_bookmarks,
       [](key_editor& e) { std::string m; e.set_bookmark(8, "start", m); }, no_bookmarks + "#@ 8 start\n"},
      {"a curve changed keeps the value's own text and columns", padded,
       [](key_editor& e) { std::string m; e.next_curve(kZoom, 16, m); },
       replaced(padded, "zoom     16  2.500  smooth", "zoom     16  2.500  ramp")},
  };
  for (const auto& c : cases) {
    const key_document document = read_document(c.text);
    key_editor editor(document.keys());
    editor.set_columns(document.columns());
    c.edits(editor);
    EXPECT_EQ(document.text_with(editor.state()), c.saved) << c.what;
  }
}

// A reload is one step: undone, the keys before it come back, and saved over the reloaded
// file they write the lines they were read from.
TEST(KeyDocument, UndoAfterAReload) {
  const std::string fixture = file_text(FIXTURE_KEYS);
  key_document document = read_document(fixture);
  key_editor editor(document.keys());
  std::string m, error;
  ASSERT_TRUE(editor.set_value(kZoom, 16, 3, m));
  const std::string outside = "# saved elsewhere\n" + fixture;
  ASSERT_TRUE(document.read(outside, "keys", error)) << error;
  editor.replace(document.keys());
  EXPECT_EQ(editor.state(), document.keys());
  ASSERT_TRUE(editor.undo(m));
  EXPECT_EQ(editor.state().tracks[kZoom][1], (row_key{16, 3, tracks::kSmooth}));
  const std::size_t at = outside.find("zoom     16    2.5  smooth");
  EXPECT_EQ(document.text_with(editor.state()), std::string(outside).replace(at, 26, "zoom     16   0.01  smooth"));
  ASSERT_TRUE(editor.undo(m));
  EXPECT_EQ(document.text_with(editor.state()), outside);
}

}  // namespace

