// The studio's session without a window: keys pressed through the binding table (and the
// mouse's actions) from the fixture's keys at row 16, paused, on a silent device; each case
// checks where the cursor ends, zoom's keys, the bookmarks and what the status line says.
#include "studio/studio_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "tracks/slot_names.h"

namespace {

namespace fs = std::filesystem;
using studio::row_key;
using tracks::kLinear;
using tracks::kSmooth;
using tracks::kStep;

constexpr int kZoom = tracks::track_index("zoom");

// A device that never plays: the session is paused throughout.
std::uint32_t device_at = 0;
const play_device kSilent = {[](std::uint32_t position, studio_loop) { device_at = position; }, [] {},
                             [] { return device_at; }};

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("studio_session_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::copy_file(FIXTURE_KEYS, dir_ / "keys.txt", fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<studio_session> started() {
    studio_options options;
    options.keys_path = (dir_ / "keys.txt").string();
    options.row = 16;
    options.paused = true;
    auto s = std::make_unique<studio_session>(options);
    std::string error;
    EXPECT_TRUE(session_read_keys(*s, error)) << error;
    s->play = studio_play_from(options, kSilent);
    return s;
  }
  std::string keys_text() {
    std::ifstream in(dir_ / "keys.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

TEST_F(Session, KeysThroughTheBindingTable) {
  const std::vector<row_key> zoom = {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}};
  const struct {
    const char* what;
    std::vector<const char*> keys;
    int row;
    std::vector<row_key> zoom;
    const char* says;  // in the status line, once
  } cases[] = {
      {"go to a row", {"Ctrl+G", "6", "0", "0", "Return"}, 600, zoom, "row 600"},
      {"no row past the end", {"Ctrl+G", "2", "0", "0", "0", "Return"}, 16, zoom, "go to row wants a whole number from 0 to 1007"},
      {"the next key of the track", {"Ctrl+PageDown"}, 32, zoom, "zoom row 32: 0.156 step"},
      {"the previous key of the track", {"Ctrl+PageUp"}, 0, zoom, "zoom row 0: 1 linear"},
      {"a row inserted", {"Insert"}, 16, {{0, 256, kLinear}, {17, 640, kSmooth}, {33, 40, kStep}},
       "a row inserted at row 16 in zoom"},
      {"a row deleted", {"Shift+Delete"}, 16, {{0, 256, kLinear}, {31, 40, kStep}}, "row 16 deleted in zoom"},
      {"a key a row later, the cursor with it", {"Alt+Down"}, 17, {{0, 256, kLinear}, {17, 640, kSmooth}, {32, 40, kStep}},
       "zoom row 16 moved to row 17"},
      {"a key scaled", {"Ctrl+M", "2", "Return"}, 16, {{0, 256, kLinear}, {16, 1280, kSmooth}, {32, 40, kStep}},
       "1 key scaled by 2"},
      {"a selection offset", {"Shift+PageDown", "Keypad +", "1", "Return"}, 32,
       {{0, 256, kLinear}, {16, 896, kSmooth}, {32, 296, kStep}}, "2 keys offset by 1"},
      {"a value typed is set when the cursor moves", {"3", "Down"}, 17,
       {{0, 256, kLinear}, {16, 768, kSmooth}, {32, 40, kStep}}, "zoom row 16: 3 smooth"},
      {"a value that cannot be set keeps the key waiting", {"-", "Down"}, 16, zoom, "Escape cancels"},
      {"a named bookmark", {"Ctrl+G", "2", "0", "Return", "b", "T", "h", "e", "Space", "Shift+D", "r", "o", "p", "Return"},
       20, zoom, "bookmark at row 20: the Drop"},
      {"a bookmark renamed", {"b", "Backspace", "Backspace", "Backspace", "Backspace", "d", "r", "o", "p", "Return"}, 16,
       zoom, "bookmark at row 16: the drop"},
      {"a row up and a track left", {"Right", "Up", "Left"}, 15, zoom, "row   15.00"},
      {"a bookmark picked from the list", {"Home", "Ctrl+B", "2", "Return"}, 16, zoom, "bookmark at row 16: the beat"},
      {"the list of bookmarks", {"Ctrl+B"}, 16, zoom, "bookmarks: 1) 4 an early mark 2) 16 the beat"},
      {"the next bookmark from a bookmarked row", {"."}, 16, zoom, "no bookmark after this row"},
      {"a loop said once", {"]"}, 16, zoom, "loop 0-16"},
      {"a modifier alone keeps an entry", {"4", "Left Shift", "Return"}, 16,
       {{0, 256, kLinear}, {16, 1024, kSmooth}, {32, 40, kStep}}, "zoom row 16: 4 smooth"},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<studio_session> session = started();
    studio_session& s = *session;
    for (const char* key : c.keys) session_press(s, key_press_of(key));
    EXPECT_EQ(play_whole_row(s.play), c.row) << c.what;
    EXPECT_EQ(s.editor.state().tracks[kZoom], c.zoom) << c.what;
    const std::string status = session_status(s, 0);
    const std::size_t at = status.find(c.says);
    EXPECT_NE(at, std::string::npos) << c.what << ": " << status;
    EXPECT_EQ(status.find(c.says, at + 1), std::string::npos) << c.what << ": said twice: " << status;
  }
}

// The quit prompt stays armed across a lone modifier key; another key disarms it.
TEST_F(Session, TheQuitPromptOutlastsAModifierKey) {
  const std::unique_ptr<studio_session> session = started();
  studio_session& s = *session;
  for (const char* key : {"Delete", "Escape", "Left Shift", "Right Ctrl", "Escape"}) session_press(s, key_press_of(key));
  EXPECT_TRUE(s.quit);
  const std::unique_ptr<studio_session> other = started();
  studio_session& t = *other;
  for (const char* key : {"Delete", "Escape", "Down", "Escape"}) session_press(t, key_press_of(key));
  EXPECT_FALSE(t.quit);
}

// An inserted row saved: the later keys' lines take their new rows, nothing else changes.
TEST_F(Session, AnInsertedRowSaved) {
  const std::string before = keys_text();
  const std::unique_ptr<studio_session> session = started();
  studio_session& s = *session;
  for (const char* key : {"Insert", "Ctrl+S"}) session_press(s, key_press_of(key));
  std::string after = before;
  after.replace(after.find("zoom     16    2.5"), 18, "zoom     17    2.5");
  after.replace(after.find("zoom     32  0.156"), 18, "zoom     33  0.156");
  EXPECT_EQ(keys_text(), after);
}

// The mouse's actions: a click on a cell, a drag, a click in the level column, a group folded
// (the cursor passes over its folded columns).
TEST_F(Session, TheMousesActions) {
  const std::unique_ptr<studio_session> session = started();
  studio_session& s = *session;
  session_apply(s, {studio_action::move_to_cell, 40, 2});
  EXPECT_EQ(play_whole_row(s.play), 40);
  EXPECT_EQ(s.column, 2);
  session_apply(s, {studio_action::select_to_cell, 44, 3});
  ASSERT_TRUE(s.selection);
  EXPECT_EQ(s.selection->first_column, 2);
  EXPECT_EQ(s.selection->last_column, 3);
  EXPECT_EQ(s.selection->first_row, 40);
  EXPECT_EQ(s.selection->last_row, 44);
  session_apply(s, {studio_action::move_to_row, 100});
  EXPECT_EQ(play_whole_row(s.play), 100);
  // The fixture's columns: zoom, then cam#x, cam#y, cam#yz, cam#xz, fracselect.
  session_apply(s, {studio_action::fold_group, 0, 3});
  EXPECT_EQ(s.message, "cam folded");
  EXPECT_TRUE(session_column_shown(s, 1));
  EXPECT_FALSE(session_column_shown(s, 3));
  EXPECT_EQ(s.column, 1) << "the cursor's column folded away: on the group's first";
  session_apply(s, {studio_action::move_columns, 1});
  EXPECT_EQ(cursor_track(s), tracks::track_index("fracselect"));
  session_apply(s, {studio_action::fold_group, 0, 1});
  EXPECT_EQ(s.message, "cam unfolded");
  EXPECT_TRUE(session_column_shown(s, 3));
}

}  // namespace
