// The save that keeps the keys file: the text written for the studio's keys keeps every other
// line byte for byte, and reads back as exactly those keys. On the fixture and on the show's own
// tracks/keys.txt.
#include "studio/key_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/read_text_file.h"
#include "studio/key_editor.h"
#include "studio/key_save.h"
#include "studio/key_values.h"
#include "tracks/slot_names.h"

namespace {

namespace fs = std::filesystem;
constexpr int kZoom = tracks::track_index("zoom");
constexpr int kCamX = tracks::track_index("cam#x");

std::string file_text(const std::string& path) {
  std::string text, error;
  EXPECT_TRUE(read_text_file(path, text, error)) << error;
  return text;
}

studio::key_document read_document(const std::string& text) {
  studio::key_document document;
  std::string error;
  EXPECT_TRUE(document.read(text, "keys", error)) << error;
  return document;
}

// The text after the edits, checked to read back as the editor's keys.
std::string saved_after(const std::string& text, const std::function<void(studio::key_editor&)>& edits) {
  const studio::key_document document = read_document(text);
  studio::key_editor editor(document.keys());
  edits(editor);
  const std::string saved = document.text_with(editor.state());
  EXPECT_EQ(read_document(saved).keys(), editor.state()) << saved;
  return saved;
}

TEST(KeyValues, ShortestDecimalThatReadsBack) {
  const struct {
    int steps;
    const char* text;
  } cases[] = {{0, "0"}, {128, "0.5"}, {-1, "-0.004"}, {40, "0.156"}, {4, "0.016"}, {32767, "127.996"},
               {-32768, "-128"}, {656, "2.562"}, {3, "0.01"}};
  for (const auto& c : cases) {
    EXPECT_EQ(studio::value_text(c.steps), c.text);
    int back = 0;
    std::string error;
    EXPECT_TRUE(studio::value_steps(studio::value_text(c.steps), back, error));
    EXPECT_EQ(back, c.steps);
  }
  for (int steps = -32768; steps <= 32767; ++steps) {  // every value reads back
    int back = 0;
    std::string error;
    ASSERT_TRUE(studio::value_steps(studio::value_text(steps), back, error) && back == steps) << steps;
  }
  int steps = 0;
  std::string error;
  EXPECT_FALSE(studio::value_steps("1e3", steps, error));
  EXPECT_EQ(error, "'1e3' is not a plain decimal");
  EXPECT_FALSE(studio::value_steps("128", steps, error));
  EXPECT_EQ(error, "128 is outside -128 to 127.99609375");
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
    std::function<void(studio::key_editor&)> edits;
    std::string saved;
  } cases[] = {
      {"no edit", [](studio::key_editor&) {}, fixture},
      {"a value in its columns, comment kept",
       [](studio::key_editor& e) { std::string m; e.set_value(kZoom, 0, 3, m); },
       replaced("zoom      0      1  linear  # rises", "zoom      0   0.01  linear  # rises")},
      {"a longer value pushes on, the comment keeps its column",
       [](studio::key_editor& e) { std::string m; e.set_value(kZoom, 32, -3001, m); },
       replaced("zoom     32  0.156  step    # held", "zoom     32 -11.723  step   # held")},
      {"a curve", [](studio::key_editor& e) { std::string m; e.next_curve(kZoom, 0, m); },
       replaced("zoom      0      1  linear  # rises", "zoom      0      1  smooth  # rises")},
      {"a new key after its track's previous one, in its columns",
       [](studio::key_editor& e) { std::string m; e.set_value(kZoom, 20, 128, m); },
       replaced("zoom     16    2.5  smooth\n", "zoom     16    2.5  smooth\nzoom     20    0.5  smooth\n")},
      {"a removed key's line goes with its comment", [](studio::key_editor& e) { std::string m; e.remove(kZoom, 32, m); },
       replaced("zoom     16    2.5  smooth\nzoom     32  0.156  step    # held\n", "zoom     16    2.5  step\n")},
      {"undone, the line comes back as it was", [](studio::key_editor& e) {
         std::string m;
         e.remove(kZoom, 32, m);
         e.undo(m);
       }, fixture},
      {"a bookmark after the one before it", [](studio::key_editor& e) { std::string m; e.toggle_bookmark(9, m); },
       replaced("#@ 4 an early mark\n", "#@ 4 an early mark\n#@ 9\n")},
      {"a bookmark before the first by row", [](studio::key_editor& e) { std::string m; e.toggle_bookmark(2, m); },
       replaced("#@ 4 an early mark\n", "#@ 2\n#@ 4 an early mark\n")},
      {"a bookmark removed", [](studio::key_editor& e) { std::string m; e.toggle_bookmark(16, m); },
       replaced("#@ 16 the beat\n", "")},
      {"a bookmark named in its line", [](studio::key_editor& e) { std::string m; e.set_bookmark(16, "the drop", m); },
       replaced("#@ 16 the beat\n", "#@ 16 the drop\n")},
      {"a key moved in time keeps its line, comment and columns",
       [](studio::key_editor& e) { std::string m; e.move_keys({kZoom, kZoom, 32, 32}, -1, m); },
       replaced("zoom     32  0.156  step    # held", "zoom     31  0.156  step    # held")},
      {"a row inserted: the later keys' lines take their new rows",
       [](studio::key_editor& e) { std::string m; e.insert_row({kZoom, kZoom, 10, 10}, m); },
       replaced("zoom     16    2.5  smooth\nzoom     32  0.156  step    # held",
                "zoom     17    2.5  smooth\nzoom     33  0.156  step    # held")},
      {"a row deleted with its key's line", [](studio::key_editor& e) { std::string m; e.delete_row({kZoom, kZoom, 16, 16}, m); },
       replaced("zoom     16    2.5  smooth\nzoom     32  0.156  step    # held", "zoom     31  0.156  step    # held")},
  };
  for (const auto& c : cases) EXPECT_EQ(saved_after(fixture, c.edits), c.saved) << c.what;
}

// The show's own keys file: no edit gives the same bytes; one edit changes exactly that key's
// line; undone and saved again, the bytes come back, even where the value was not the
// shortest decimal.
TEST(KeyDocument, TheShowsKeysFile) {
  const std::string original = file_text(SOURCE_DIR "/tracks/keys.txt");
  studio::key_document document = read_document(original);
  studio::key_editor editor(document.keys());
  EXPECT_EQ(document.text_with(editor.state()), original);

  const studio::row_key second = document.keys().tracks[kCamX][2];  // 0.156 at 448: not the shortest text
  std::string m;
  ASSERT_TRUE(editor.nudge(kCamX, second.row, 16, m)) << m;
  const std::string edited = document.text_with(editor.state());
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const std::vector<std::string> before = lines(original), after = lines(edited);
  ASSERT_EQ(before.size(), after.size());
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) differ.push_back(i);
  ASSERT_EQ(differ.size(), 1u);
  EXPECT_EQ(before[differ[0]], "cam#x          448    0.156  linear");
  EXPECT_EQ(after[differ[0]], "cam#x          448     0.22  linear");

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
    std::function<void(studio::key_editor&)> edits;
    std::string saved;
  } cases[] = {
      {"a block cut in the file's columns", fog_first,
       [](studio::key_editor& e) { std::string m; e.cut({0, 0, 10, 30}, m); },
       replaced(fog_first, "fog 0 0 linear\nfog 20 1 step\n", "fog 0 0 step\n")},
      {"a bookmark added to a file with none", no_bookmarks,
       [](studio::key_editor& e) { std::string m; e.set_bookmark(8, "start", m); }, no_bookmarks + "#@ 8 start\n"},
      {"a curve changed keeps the value's own text and columns", padded,
       [](studio::key_editor& e) { std::string m; e.next_curve(kZoom, 16, m); },
       replaced(padded, "zoom     16  2.500  smooth", "zoom     16  2.500  ramp")},
  };
  for (const auto& c : cases) {
    const studio::key_document document = read_document(c.text);
    studio::key_editor editor(document.keys());
    editor.set_columns(document.columns());
    c.edits(editor);
    EXPECT_EQ(document.text_with(editor.state()), c.saved) << c.what;
  }
}

// A reload is one step: undone, the keys before it come back, and saved over the reloaded
// file they write the lines they were read from.
TEST(KeyDocument, UndoAfterAReload) {
  const std::string fixture = file_text(FIXTURE_KEYS);
  studio::key_document document = read_document(fixture);
  studio::key_editor editor(document.keys());
  std::string m, error;
  ASSERT_TRUE(editor.set_value(kZoom, 16, 3, m));
  const std::string outside = "# saved elsewhere\n" + fixture;
  ASSERT_TRUE(document.read(outside, "keys", error)) << error;
  editor.replace(document.keys());
  EXPECT_EQ(editor.state(), document.keys());
  ASSERT_TRUE(editor.undo(m));
  EXPECT_EQ(editor.state().tracks[kZoom][1], (studio::row_key{16, 3, tracks::kSmooth}));
  const std::size_t at = outside.find("zoom     16    2.5  smooth");
  EXPECT_EQ(document.text_with(editor.state()), std::string(outside).replace(at, 26, "zoom     16   0.01  smooth"));
  ASSERT_TRUE(editor.undo(m));
  EXPECT_EQ(document.text_with(editor.state()), outside);
}

// Written through the safe writer: the mode kept, a symbolic link written through to its target.
TEST(KeySave, KeepsModeAndLink) {
  const fs::path dir = fs::temp_directory_path() / ("key_save_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path target = dir / "keys.txt", link = dir / "link.txt";
  std::ofstream(target) << "old\n";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, link);
  std::string error;
  ASSERT_TRUE(save_keys_text(link.string(), "new\n", error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(file_text(target.string()), "new\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(save_keys_text((dir / "no_folder" / "keys.txt").string(), "x", error));
  EXPECT_NE(error.find("no_folder"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
