// The studio's binding table against what is written of it: docs/authoring.md's table of keys
// is the table's own, row for row; and the table's keys read as the key presses they stand for.
#include "studio/key_bindings.h"

#include <gtest/gtest.h>

#include "common/read_text_file.h"
#include "common/show_constants.h"

namespace {

// The Markdown table in `text` that starts with the table's header line, or "" when none does.
std::string table_in(const std::string& text, const std::string& header) {
  const std::size_t start = text.find(header);
  if (start == std::string::npos) return "";
  std::size_t end = start;
  while (end < text.size() && text[end] == '|') end = text.find('\n', end) + 1;
  return text.substr(start, end - start);
}

TEST(KeyBindings, TheAuthorsTableIsTheBindingTable) {
  std::string text, error;
  ASSERT_TRUE(read_text_file(AUTHORING_DOC, text, error)) << error;
  const std::string want = key_markdown_table();
  EXPECT_EQ(table_in(text, want.substr(0, want.find('\n') + 1)), want)
      << AUTHORING_DOC << "'s table of the studio's keys differs from studio/key_bindings.cpp's; it should read:\n"
      << want;
}

TEST(KeyBindings, KeysReadAsPresses) {
  const struct {
    const char* keys;
    std::vector<std::pair<unsigned, std::string>> presses;
  } cases[] = {
      {"Up", {{0, "Up"}}},
      {"Ctrl+Shift+Z", {{kCtrl | kShift, "Z"}}},
      {"Alt+1", {{kAlt, "1"}}},
      {"Ctrl+Y, Ctrl+Shift+Z", {{kCtrl, "Y"}, {kCtrl | kShift, "Z"}}},
      {"-, Keypad -", {{0, "-"}, {0, "Keypad -"}}},
      {",", {{0, ","}}},
      {"2-4, Keypad 8-9", {{0, "2"}, {0, "3"}, {0, "4"}, {0, "Keypad 8"}, {0, "Keypad 9"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<unsigned, std::string>> got;
    for (const key_press& p : key_binding_presses({c.keys, key_context::any, studio_action::close, 0, "help"}))
      got.emplace_back(p.modifiers, p.key);
    EXPECT_EQ(got, c.presses) << c.keys;
  }
}

// A key finds its binding by its state: a digit types into a value, starts one, or scales the
// picture, and takes its own character as the argument. In the song grid its own keys come
// before those that hold anywhere; elsewhere they do not hold.
TEST(KeyBindings, FoundByContext) {
  const struct {
    const char* key;
    key_context when;
    studio_action action;
    int arg;
  } cases[] = {
      {"7", key_context::typing, studio_action::entry_type, '7'},
      {"Keypad 7", key_context::grid, studio_action::entry_start, '7'},
      {"3", key_context::no_grid, studio_action::scale, 4},
      {"Alt+3", key_context::grid, studio_action::scale, 4},
      {"backspace", key_context::grid, studio_action::clear_loop, 0},
      {"Backspace", key_context::typing, studio_action::entry_erase, 0},
      {"PageUp", key_context::no_grid, studio_action::move_rows, -show::kRowsPerPattern},
      {"b", key_context::song, studio_action::song_note, 7},
      {"b", key_context::grid, studio_action::entry_open, int(entry_kind::bookmark)},
      {"Delete", key_context::song, studio_action::song_release, 0},
      {"Delete", key_context::grid, studio_action::remove_key, 0},
      {"Ctrl+Up", key_context::song, studio_action::song_transpose, 1},
      {"Ctrl+Shift+Down", key_context::song, studio_action::song_transpose, -12},
      {"Ctrl+Up", key_context::grid, studio_action::nudge, 16},
      {"5", key_context::song, studio_action::entry_start, '5'},
      {"Shift+2", key_context::song, studio_action::song_note, 13},
      {"Return", key_context::typing, studio_action::entry_set, 0},
      {"Ctrl+S", key_context::song, studio_action::save, 0},
      {"F2", key_context::grid, studio_action::toggle_song, 0},
      {"F2", key_context::song, studio_action::toggle_song, 0},
  };
  for (const auto& c : cases) {
    session_action action{studio_action::close};
    ASSERT_NE(key_binding_find(key_press_of(c.key), c.when, action), nullptr) << c.key;
    EXPECT_EQ(action.kind, c.action) << c.key;
    EXPECT_EQ(action.arg, c.arg) << c.key;
  }
  session_action action{studio_action::close};
  EXPECT_EQ(key_binding_find(key_press_of("7"), key_context::no_grid, action), nullptr);
  EXPECT_EQ(key_binding_find(key_press_of("Ctrl+7"), key_context::grid, action), nullptr);
  EXPECT_EQ(key_binding_find(key_press_of("Space"), key_context::typing, action), nullptr);
  EXPECT_EQ(key_binding_find(key_press_of("z"), key_context::grid, action), nullptr) << "the piano only in the song grid";
  EXPECT_EQ(key_binding_find(key_press_of("Ctrl+U"), key_context::grid, action), nullptr);
}

}  // namespace
