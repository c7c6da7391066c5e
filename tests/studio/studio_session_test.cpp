// The studio's session without a window: every binding of the studio's keys pressed on a small
// fixture keys file, over a sound device of the test's own whose clock moves only when told. Each
// case presses keys from a row and checks where the cursor is, what the status line says and
// what else the binding did (or, for the editing keys and the mouse's actions, zoom's keys and
// the bookmarks); a last test checks that every row of the binding table was pressed.
#include "studio/studio_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "common/read_text_file.h"
#include "studio/song_instrument.h"
#include "tracks/slot_names.h"

namespace {

namespace fs = std::filesystem;
using tracks::kLinear;
using tracks::kSmooth;
using tracks::kStep;

// The zoom track's index, computed at compile time; it picks zoom's keys out of the editor's
// tracks in zoom() and its slot in the evaluated tracks. It is also the fixture's first column, so
// column 0 is zoom.
constexpr int kZoom = tracks::track_index("zoom");
// The last row the cursor can reach. End and Shift+End land on it, and Down from it stays there.
constexpr int kLastRow = show::kRows - 1;
// The fixture's zoom: 1 linear at 0, 2.5 smooth at 16, 0.156 (40/256) step at 32.
const std::vector<row_key> kZoomKeys = {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}};
// A shader file as the studio reads it (it is never built here).
constexpr const char* kShader = "const vec2 kResolution = vec2(1920, 1080);\n";

// The test's sound device: plays from where it is told, and its clock stands still.
struct {
  // Where the device was last told to play from. Nothing advances it, so it is also what the
  // device's clock reports.
  std::uint32_t position = 0;
  // Set by the start callback and cleared by the stop callback, so a case can see whether the
  // session asked for sound.
  bool playing = false;
  // The loop passed with the last start.
  studio_loop loop;
} sound;
// The callbacks are start (from a position, with a loop), stop, and report the position. Each one
// reads or writes the file-wide `sound`, so a test sees what the session asked of its device.
const play_device kTestDevice = {[](std::uint32_t position, studio_loop loop) {
                                   // The whole struct is assigned at once, so a start also
                                   // replaces any loop left from an earlier start.
                                   sound = {position, true, loop};
                                 },
                                 [] { sound.playing = false; }, [] { return sound.position; }};

// The bindings pressed by any test so far.
std::set<const key_binding*> bindings_pressed;

// Every key in these tests goes through here. The binding is looked up against the session as it
// stands before the press, and it is recorded in bindings_pressed so that EveryBindingsAction's
// last check can find table rows no case pressed. The window request comes from the real press
// that follows.
window_request press(studio_session& s, std::string_view chord) {
  // `action` only serves as the argument session_binding takes. Nothing here reads it afterwards.
  session_action action{studio_action::close};
  // A key with no binding (Ctrl+Left or F5 on the tracks grid) records nothing. A null result
  // simply skips the insert.
  if (const key_binding* b = session_binding(s, key_press_of(chord), action)) bindings_pressed.insert(b);
  // The chord is parsed a second time for the actual press. The lookup above does not stand in for
  // it.
  return session_press(s, key_press_of(chord));
}

// A copy of the fixture keys file in a folder of its own, for saves.
class StudioSession : public testing::Test {
 protected:
  // The folder is named by process id, so runs in different processes do not share files. Only the
  // paths are set here; open() copies the files in.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("studio_session_test." + std::to_string(getpid()));
    fs::create_directories(dir_);
    keys_ = dir_ / "keys.txt";
    shader_ = dir_ / "shader.glsl";
    song_ = dir_ / "song.txt";
  }
  // Removes the folder and every copy after each test, including files rewritten by saves.
  void TearDown() override { fs::remove_all(dir_); }

  // A session on fresh copies, paused at `row`, the cursor on zoom (the fixture's first column), its
  // shader taken as built; with `song`, the fixture song read too (one row of it rendered).
  std::unique_ptr<studio_session> open(int row, bool song = false, int song_rows = 1) {
    // overwrite_existing is needed because open() runs many times per test on the same paths (once
    // for each case in EveryBindingsAction). A fresh copy drops whatever an earlier case saved.
    fs::copy_file(FIXTURE_KEYS, keys_, fs::copy_options::overwrite_existing);
    fs::copy_file(FIXTURE_SONG, song_, fs::copy_options::overwrite_existing);
    // The shader is rewritten on every open, so a shader changed by an earlier case is replaced
    // with kShader.
    std::ofstream(shader_) << kShader;
    studio_options options;
    options.keys_path = keys_.string();
    options.shader_path = shader_.string();
    options.song_path = song_.string();
    // The start row goes in as a float. The session starts paused there, so the cursor row is this
    // row until a key moves it.
    options.row = float(row);
    options.paused = true;
    // song_rows goes straight to the session's constructor. AParameterEditIsHeardAsAPreviewFirst
    // passes 128; every other test uses the default 1.
    auto s = std::make_unique<studio_session>(options, song_rows);
    std::string error;
    // With a song, the song and all the files are read together. Without one, only the keys are
    // read, and the shader goes through the same check-then-build round as a later change.
    if (song) {
      EXPECT_TRUE(session_read_files(*s, error)) << error;
    } else {
      EXPECT_TRUE(session_read_keys(*s, error)) << error;
      // The first check reports the shader as changed, because it has not been seen yet. Accepting
      // it with an empty error below marks it as built.
      EXPECT_EQ(session_check_files(*s), window_request::rebuild_shader);
      // An empty error means the build succeeded; FilesChangedOutside shows an error text being
      // kept and shown instead.
      session_shader_built(*s, "");
    }
    // Clears what loading wrote, so each case's `says` check sees only the messages its own keys
    // produced.
    s->message.clear();
    // `sound` is shared by every session, so it is reset before the new play state is made. A
    // start from an earlier case would otherwise still show as playing.
    sound = {};
    // Play state is built from the options (paused at `row`) and wired to the test's device, so
    // Space starts and stops `sound` rather than real audio.
    s->play = studio_play_from(options, kTestDevice);
    return s;
  }

  // A file that cannot be read fails the test through the EXPECT, and whatever text was read is
  // still returned.
  std::string file(const fs::path& path) {
    std::string text, error;
    EXPECT_TRUE(read_text_file(path.string(), text, error)) << error;
    return text;
  }
  // The keys copy, which most tests compare after a save.
  std::string file() { return file(keys_); }

  // dir_ holds the other three; all of them are set in SetUp and removed in TearDown.
  fs::path dir_, keys_, shader_, song_;
};

// The editor's current zoom keys, not the keys as last synced to the picture.
const std::vector<row_key>& zoom(const studio_session& s) { return s.editor.state().tracks[kZoom]; }
// The picture fixed at 1/scale of --size, and so chosen.
bool fixed_at(const studio_session& s, int scale) { return s.preview.fixed == scale && s.preview.chosen == scale; }

// The fixture song's tracks: the lead plays pattern 1 (40 - - 40 | - - - 52 ...) at order
// positions 2 to 6, rows 32 to 111.
constexpr int kLead = 0, kLeadRow = 32;

// The note code the song grid's cell of `track` at `row` holds now.
int song_code(const studio_session& s, int track, int row) {
  // song_place_of resolves a track and row through the order to a cell in the shared pattern data.
  // An edit there changes every order position that plays the same pattern.
  const song_cells& cells = s.song_edits->state();
  return cells.patterns[song_place_of(cells, track, row).cell];
}
// The pattern the order gives `track` at `position`.
int order_entry(const studio_session& s, int track, int position) {
  // The order is stored flat with 63 positions per track, so lead (track 0) at position 2 is entry
  // 2, and track 1 at position 2 would be entry 65.
  return s.song_edits->state().tracks[std::size_t(track * 63 + position)];
}

// Three tables and the piano loop follow, each case on a fresh session from open(). Cases share
// nothing except `sound` (reset by open) and bindings_pressed, which the last loop checks.
TEST_F(StudioSession, EveryBindingsAction) {
  const struct {
    // The case's name, printed with any failure.
    const char* what;
    int row;                        // where the cursor starts, on zoom, paused
    std::vector<std::string> keys;  // pressed in order
    // The expected cursor afterwards: row_after is checked against the play position's whole row,
    // and column_after against s->column. For example, two Rights from zoom give column 2.
    int row_after, column_after;
    const char* says;               // in the status line's message
    window_request request;         // what the last key asks of the window
    std::function<bool(const studio_session&)> holds;  // what else holds after; null: nothing
  } cases[] = {
      // Moves.
      {"up a row", 5, {"Up"}, 4, 0, "", window_request::redraw, nullptr},
      {"down a row", 5, {"Down"}, 6, 0, "", window_request::redraw, nullptr},
      {"not above row 0", 0, {"Up"}, 0, 0, "", window_request::redraw, nullptr},
      {"up a pattern", 20, {"PageUp"}, 20 - show::kRowsPerPattern, 0, "", window_request::redraw, nullptr},
      {"down a pattern", 20, {"PageDown"}, 20 + show::kRowsPerPattern, 0, "", window_request::redraw, nullptr},
      {"the first row", 20, {"Home"}, 0, 0, "", window_request::redraw, nullptr},
      {"the last row", 20, {"End"}, kLastRow, 0, "", window_request::redraw, nullptr},
      {"not below the last row", kLastRow, {"Down"}, kLastRow, 0, "", window_request::redraw, nullptr},
      {"the next track", 3, {"Right", "Right"}, 3, 2, "", window_request::redraw, nullptr},
      {"the previous track", 3, {"Right", "Left"}, 3, 0, "", window_request::redraw, nullptr},
      {"not left of the first track", 3, {"Left"}, 3, 0, "", window_request::redraw, nullptr},
      {"the sound follows a move while playing", 3, {"Space", "Down"}, 4, 0, "", window_request::redraw,
       [](const studio_session&) { return sound.playing && sound.position == tracks::row_play_position(4); }},
      // Selections.
      {"select down and right", 4, {"Shift+Down", "Shift+Down", "Shift+Right"}, 6, 1, "", window_request::redraw,
       [](const studio_session& s) { return s.selection && *s.selection == cell_block{0, 1, 4, 6}; }},
      {"select up", 4, {"Shift+Up"}, 3, 0, "", window_request::redraw,
       [](const studio_session& s) { return *s.selection == cell_block{0, 0, 3, 4}; }},
      {"select a pattern up", 20, {"Shift+PageUp"}, 4, 0, "", window_request::redraw,
       [](const studio_session& s) { return *s.selection == cell_block{0, 0, 4, 20}; }},
      {"select a pattern down", 20, {"Shift+PageDown"}, 36, 0, "", window_request::redraw,
       [](const studio_session& s) { return *s.selection == cell_block{0, 0, 20, 36}; }},
      {"select to the first row", 20, {"Shift+Home"}, 0, 0, "", window_request::redraw,
       [](const studio_session& s) { return *s.selection == cell_block{0, 0, 0, 20}; }},
      {"select to the last row", 20, {"Shift+End"}, kLastRow, 0, "", window_request::redraw,
       [](const studio_session& s) { return *s.selection == cell_block{0, 0, 20, kLastRow}; }},
      {"select left", 20, {"Right", "Right", "Shift+Left"}, 20, 1, "", window_request::redraw,
       [](const studio_session& s) { return *s.selection == cell_block{1, 2, 20, 20}; }},
      {"a move without Shift drops the selection", 4, {"Shift+Down", "Down"}, 6, 0, "", window_request::redraw,
       [](const studio_session& s) { return !s.selection; }},
      // Typing a value.
      {"a value typed", 4, {"3", "Return"}, 4, 0, "zoom row 4: 3 linear", window_request::redraw,
       [](const studio_session& s) {
         // Typing 3 at row 4, where there is no key, inserts {4, 768, linear} in row order between
         // rows 0 and 16 (3 × 256 = 768). The curve comes out linear, as the status line says. The
         // entry closes, and the session counts as modified.
         return zoom(s) == std::vector<row_key>{{0, 256, kLinear}, {4, 768, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}} &&
                !s.entry && session_modified(s);
       }},
      {"a negative decimal value", 16, {"-", "1", ".", "5", "Return"}, 16, 0, "zoom row 16: -1.5 smooth",
       window_request::redraw, [](const studio_session& s) { return zoom(s)[1] == row_key{16, -384, kSmooth}; }},
      {"on the keypad", 16, {"Keypad -", "Keypad 2", "Keypad .", "Keypad 5", "Keypad Enter"}, 16, 0,
       "zoom row 16: -2.5 smooth", window_request::redraw, nullptr},
      {"a character taken back", 16, {"2", "5", "Backspace", "Return"}, 16, 0, "zoom row 16: 2 smooth",
       window_request::redraw, nullptr},
      {"typing shows in the entry", 16, {"4", "."}, 16, 0, "", window_request::redraw,
       [](const studio_session& s) { return s.entry && s.entry->text == "4." && zoom(s) == kZoomKeys; }},
      {"a value refused stays to be mended", 16, {"-", "Return"}, 16, 0, "Escape cancels", window_request::redraw,
       [](const studio_session& s) { return s.entry && s.entry->text == "-" && zoom(s) == kZoomKeys; }},
      {"Escape cancels", 16, {"4", "Escape"}, 16, 0, "value cancelled", window_request::redraw,
       [](const studio_session& s) { return !s.entry && !s.quit && zoom(s) == kZoomKeys; }},
      {"another key sets the value, then does its own", 16, {"4", "Down"}, 17, 0, "", window_request::redraw,
       [](const studio_session& s) { return !s.entry && zoom(s)[1] == row_key{16, 1024, kSmooth}; }},
      {"a key with Ctrl too: the value set, then undone", 16, {"4", "Ctrl+Z"}, 16, 0, "", window_request::redraw,
       [](const studio_session& s) { return !s.entry && zoom(s) == kZoomKeys; }},
      {"no entry with the grid hidden", 16, {"Tab", "5"}, 16, 0, "", window_request::none,
       [](const studio_session& s) { return !s.entry; }},
      // Edits.
      {"the next curve", 16, {"i"}, 16, 0, "zoom row 16: 2.5 ramp", window_request::redraw, nullptr},
      {"remove the key", 16, {"Delete"}, 16, 0, "zoom row 16: removed", window_request::redraw,
       [](const studio_session& s) { return zoom(s) == std::vector<row_key>{{0, 256, kLinear}, {32, 40, kStep}}; }},
      {"nudge up", 16, {"Ctrl+Up"}, 16, 0, "zoom row 16: 2.562 smooth", window_request::redraw, nullptr},
      {"nudge down", 16, {"Ctrl+Down"}, 16, 0, "zoom row 16: 2.438 smooth", window_request::redraw, nullptr},
      {"nudge up finely", 16, {"Ctrl+Shift+Up"}, 16, 0, "zoom row 16: 2.504 smooth", window_request::redraw, nullptr},
      {"nudge down finely", 16, {"Ctrl+Shift+Down"}, 16, 0, "zoom row 16: 2.496 smooth", window_request::redraw, nullptr},
      {"copy the cursor's key and paste it", 16, {"Ctrl+C", "PageDown", "PageDown"}, 48, 0, "1 key copied",
       window_request::redraw, nullptr},
      {"paste", 16, {"Ctrl+C", "PageDown", "PageDown", "Ctrl+V"}, 48, 0, "1 key pasted", window_request::redraw,
       [](const studio_session& s) { return zoom(s).back() == row_key{48, 640, kStep}; }},
      {"cut a block", 8, {"Shift+PageDown", "Ctrl+X"}, 24, 0, "1 key copied and cut", window_request::redraw,
       [](const studio_session& s) { return zoom(s) == std::vector<row_key>{{0, 256, kLinear}, {32, 40, kStep}}; }},
      {"undo", 16, {"Delete", "Ctrl+Z"}, 16, 0, "undone", window_request::redraw,
       [](const studio_session& s) { return zoom(s) == kZoomKeys && !session_modified(s); }},
      {"redo", 16, {"Delete", "Ctrl+Z", "Ctrl+Y"}, 16, 0, "redone", window_request::redraw,
       [](const studio_session& s) { return zoom(s).size() == 2 && session_modified(s); }},
      {"redo with Shift", 16, {"Delete", "Ctrl+Z", "Ctrl+Shift+Z"}, 16, 0, "redone", window_request::redraw,
       [](const studio_session& s) { return zoom(s).size() == 2; }},
      {"save", 16, {"Delete", "Ctrl+S"}, 16, 0, "saved ", window_request::redraw,
       [](const studio_session& s) { return !session_modified(s) && zoom(s).size() == 2; }},
      {"reload drops the edits", 16, {"Delete", "Ctrl+R"}, 16, 0, "keys.txt loaded from disk", window_request::redraw,
       [](const studio_session& s) { return zoom(s) == kZoomKeys && !session_modified(s); }},
      // Bookmarks.
      {"a bookmark set", 10, {"b", "Return"}, 10, 0, "bookmark at row 10", window_request::redraw,
       [](const studio_session& s) {
         // The fixture already has bookmarks at rows 4 and 16. The new one at row 10 has an empty
         // name and is kept in row order between them.
         return s.editor.state().bookmarks == std::vector<bookmark>{{4, "an early mark"}, {10, ""}, {16, "the beat"}};
       }},
      {"a bookmark toggled", 10, {"Shift+B"}, 10, 0, "bookmark at row 10", window_request::redraw,
       [](const studio_session& s) {
         // Shift+B at row 10 leaves the same bookmark list as typing b then Return.
         return s.editor.state().bookmarks == std::vector<bookmark>{{4, "an early mark"}, {10, ""}, {16, "the beat"}};
       }},
      {"a key a row earlier, the cursor with it", 16, {"Alt+Up"}, 15, 0, "zoom row 16 moved to row 15",
       window_request::redraw, [](const studio_session& s) {
         // Alt+Up moves the key from row 16 to row 15 and keeps its value (640, which is 2.5) and
         // its smooth curve. The cursor goes to row 15 with it.
         return zoom(s) == std::vector<row_key>{{0, 256, kLinear}, {15, 640, kSmooth}, {32, 40, kStep}};
       }},
      {"the compact grid", 8, {"Ctrl+T"}, 8, 0, "compact grid", window_request::redraw,
       [](const studio_session& s) { return s.compact; }},
      {"go to a row", 16, {"Ctrl+G", "6", "0", "0", "Return"}, 600, 0, "row 600", window_request::redraw, nullptr},
      {"the next key of the track", 16, {"Ctrl+PageDown"}, 32, 0, "zoom row 32", window_request::redraw, nullptr},
      {"the previous key of the track", 16, {"Ctrl+PageUp"}, 0, 0, "zoom row 0", window_request::redraw, nullptr},
      {"a named bookmark", 20, {"b", "T", "Space", "Shift+D", "Return"}, 20, 0, "bookmark at row 20: t D",
       window_request::redraw, nullptr},
      {"a key a row later", 16, {"Alt+Down"}, 17, 0, "zoom row 16 moved to row 17", window_request::redraw, nullptr},
      {"a row inserted", 16, {"Insert"}, 16, 0, "a row inserted at row 16 in zoom", window_request::redraw, nullptr},
      {"a row deleted", 16, {"Shift+Delete"}, 16, 0, "row 16 deleted in zoom", window_request::redraw, nullptr},
      {"a key scaled", 16, {"Ctrl+M", "2", "Return"}, 16, 0, "1 key scaled by 2", window_request::redraw, nullptr},
      {"a key offset", 16, {"Ctrl+=", "1", "Return"}, 16, 0, "offset by 1", window_request::redraw, nullptr},
      {"the list of bookmarks", 16, {"Ctrl+B"}, 16, 0, "bookmarks: 1) 4", window_request::redraw, nullptr},
      {"the previous bookmark", 10, {","}, 4, 0, "bookmark at row 4: an early mark", window_request::redraw, nullptr},
      {"the next bookmark", 10, {"."}, 16, 0, "bookmark at row 16: the beat", window_request::redraw, nullptr},
      {"no next bookmark", 20, {"."}, 20, 0, "no bookmark after this row", window_request::redraw, nullptr},
      // Playing.
      {"play", 8, {"Space"}, 8, 0, "", window_request::redraw,
       [](const studio_session& s) { return s.play.playing && sound.playing && sound.position == tracks::row_play_position(8); }},
      {"pause", 8, {"Space", "Space"}, 8, 0, "", window_request::redraw,
       [](const studio_session& s) { return !s.play.playing && !sound.playing; }},
      {"a loop", 8, {"[", "PageDown", "]"}, 24, 0, "loop 8-24", window_request::redraw,
       [](const studio_session& s) { return play_looping(s.play) && s.play.loop_start == 8 && s.play.loop_end == 24; }},
      {"a loop's end not after its start", 8, {"[", "Up", "]"}, 7, 0, "must come after its start", window_request::redraw,
       [](const studio_session& s) { return !play_looping(s.play); }},
      {"no loop", 8, {"[", "PageDown", "]", "Backspace"}, 24, 0, "no loop", window_request::redraw,
       [](const studio_session& s) { return !play_looping(s.play); }},
      // The view.
      {"the grid hidden", 8, {"Tab"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return !s.show_grid; }},
      {"the grid shown again", 8, {"Tab", "Tab"}, 8, 0, "", window_request::redraw,
       [](const studio_session& s) { return s.show_grid; }},
      {"Alt+0", 8, {"Alt+3", "Alt+0"}, 8, 0, "", window_request::redraw,
       [](const studio_session& s) { return s.preview.fixed == 0 && s.preview.chosen == 1; }},
      {"Alt+1", 8, {"Alt+3", "Alt+1"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return fixed_at(s, 1); }},
      {"Alt+2", 8, {"Alt+2"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return fixed_at(s, 2); }},
      {"Alt+3", 8, {"Alt+3"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return fixed_at(s, 4); }},
      {"Alt+4", 8, {"Alt+4"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return fixed_at(s, 8); }},
      {"0 with the grid hidden", 8, {"Tab", "2", "0"}, 8, 0, "", window_request::redraw,
       [](const studio_session& s) { return s.preview.fixed == 0; }},
      {"1 with the grid hidden", 8, {"Tab", "2", "1"}, 8, 0, "", window_request::redraw,
       [](const studio_session& s) { return fixed_at(s, 1); }},
      {"2 with the grid hidden", 8, {"Tab", "2"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return fixed_at(s, 2); }},
      {"3 with the grid hidden", 8, {"Tab", "3"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return fixed_at(s, 4); }},
      {"4 with the grid hidden", 8, {"Tab", "4"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return fixed_at(s, 8); }},
      {"a digit with the grid shown starts an entry", 8, {"2"}, 8, 0, "", window_request::redraw,
       [](const studio_session& s) { return s.preview.fixed == 0 && s.entry && s.entry->text == "2"; }},
      // Quitting.
      {"Escape quits", 8, {"Escape"}, 8, 0, "", window_request::redraw, [](const studio_session& s) { return s.quit; }},
      {"with unsaved edits, Escape asks first", 16, {"Delete", "Escape"}, 16, 0, "unsaved edits", window_request::redraw,
       [](const studio_session& s) { return !s.quit && s.quit_armed; }},
      {"Escape again quits", 16, {"Delete", "Escape", "Escape"}, 16, 0, "unsaved edits", window_request::redraw,
       [](const studio_session& s) { return s.quit; }},
      {"another key between asks again", 16, {"Delete", "Escape", "Down", "Escape"}, 17, 0, "unsaved edits",
       window_request::redraw, [](const studio_session& s) { return !s.quit; }},
      {"a key without a binding does nothing", 8, {"Ctrl+Left", "F5"}, 8, 0, "", window_request::none,
       [](const studio_session& s) { return !session_modified(s) && !s.selection; }},
  };
  // Each case opens at its own row. `request` keeps only the last key's answer, which is what
  // `request` in the table describes.
  for (const auto& c : cases) {
    std::unique_ptr<studio_session> s = open(c.row);
    window_request request = window_request::none;
    // Keys are pressed in order, each through press(), so every binding they hit is recorded.
    for (const std::string& key : c.keys) request = press(*s, key);
    EXPECT_EQ(play_whole_row(s->play), c.row_after) << c.what;
    EXPECT_EQ(s->column, c.column_after) << c.what;
    // An empty `says` is found at position 0 in any message, so "" leaves the status line
    // unchecked.
    EXPECT_NE(s->message.find(c.says), std::string::npos) << c.what << ": " << s->message;
    EXPECT_EQ(request, c.request) << c.what;
    // A null `holds` means the case checks only the cursor, the message and the request.
    if (c.holds) {
      EXPECT_TRUE(c.holds(*s)) << c.what;
    }
  }
  // The song grid, on the fixture song, the cursor on the lead at row 32 (its note 40).
  const struct {
    // The case's name, printed with any failure.
    const char* what;
    std::vector<std::string> keys;  // pressed in order after F2
    const char* says;
    // Every song case sets `holds`; the loop below calls it without a null check.
    std::function<bool(const studio_session&)> holds;
  } song_cases[] = {
      {"F2 shows the song grid", {}, "song grid", [](const studio_session& s) { return s.show_song && s.show_grid; }},
      {"F2 again the tracks grid", {"F2"}, "tracks grid", [](const studio_session& s) { return !s.show_song; }},
      {"an octave down", {"F3", "z"}, "C-1 (36)", [](const studio_session& s) { return s.octave == 1; }},
      {"an octave up", {"F4", "z"}, "C-3 (60)", [](const studio_session& s) { return s.octave == 3; }},
      {"a note code typed", {"5", "2", "Return"}, "E-2 (52)",
       [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == 52 && !s.entry; }},
      {"on the keypad", {"Keypad 6", "Keypad 0", "Keypad Enter"}, "C-3 (60)",
       [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == 60; }},
      {"a hold", {"\\"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == vx::kNoteHold; }},
      {"a hold with Shift", {"Shift+\\"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == vx::kNoteHold; }},
      {"a release", {"-"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == vx::kNoteRelease; }},
      {"a release on the keypad", {"Keypad -"}, "",
       [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == vx::kNoteRelease; }},
      {"a release by Delete", {"Delete"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == vx::kNoteRelease; }},
      {"a semitone up", {"Ctrl+Up"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == 41; }},
      {"a semitone down", {"Ctrl+Down"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == 39; }},
      {"an octave up", {"Ctrl+Shift+Up"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == 52; }},
      {"an octave down", {"Ctrl+Shift+Down"}, "", [](const studio_session& s) { return song_code(s, kLead, kLeadRow) == 28; }},
      {"make unique", {"Ctrl+U"}, "new pattern 7, a copy of pattern 1",
       [](const studio_session& s) { return order_entry(s, kLead, 2) == 7 && order_entry(s, kLead, 3) == 1; }},
      {"an order entry", {"Ctrl+O", "3", "Return"}, "",
       [](const studio_session& s) { return order_entry(s, kLead, 2) == 3 && !s.entry; }},
      {"mute", {"F5"}, "lead muted", [](const studio_session& s) { return s.muted == 1 && !session_modified(s); }},
      {"solo", {"F6"}, "lead soloed", [](const studio_session& s) { return s.soloed == 1 && !session_modified(s); }},
  };
  // Every song case starts on a fresh session at row 32 with the fixture song read, where the
  // lead's cell holds 40.
  for (const auto& c : song_cases) {
    std::unique_ptr<studio_session> s = open(kLeadRow, true);
    // F2 goes through press() like any other key, so the song-grid binding is recorded even by the
    // case that presses nothing else.
    press(*s, "F2");
    for (const std::string& key : c.keys) press(*s, key);
    // An empty `says` matches any message, as in the first loop.
    EXPECT_NE(s->message.find(c.says), std::string::npos) << c.what << ": " << s->message;
    EXPECT_TRUE(c.holds(*s)) << c.what;
  }
  // The piano: two octaves from C-2 (48), the octave shown at first.
  const char* const piano[] = {"z", "s", "x", "d", "c", "v", "g", "b", "h", "n", "j", "m", "q",
                               "Shift+2", "w", "Shift+3", "e", "r", "Shift+5", "t", "Shift+6", "y", "Shift+7", "u", "i"};
  // Piano key i should set code 48 + i: "z" gives 48, "q" (index 12) gives 60, and "i" (index 24)
  // gives 72.
  for (int semitone = 0; semitone < int(std::size(piano)); ++semitone) {
    std::unique_ptr<studio_session> s = open(kLeadRow, true);
    press(*s, "F2");
    // One piano key on a fresh song grid, at the octave shown at first.
    press(*s, piano[semitone]);
    EXPECT_EQ(song_code(*s, kLead, kLeadRow), 48 + semitone) << piano[semitone] << ": " << s->message;
  }
  // bindings_pressed is file-wide, so presses made by tests that ran earlier in the same process
  // count too. A row that no case presses fails here and prints its keys.
  for (const key_binding& b : kKeyBindings)
    EXPECT_TRUE(bindings_pressed.contains(&b)) << "no case presses " << b.keys;
}

// The picture and the grid draw the file's keys from the start, and each edit once synced.
TEST_F(StudioSession, PictureAndGridDrawTheEditorsKeys) {
  // The cursor is on row 16, where the fixture has zoom's smooth key of 2.5.
  std::unique_ptr<studio_session> s = open(16);
  // Evaluates every track slot at `row` into a block and returns zoom's slot, so the same lookup
  // serves both the picture's and the grid's cursors.
  const auto zoom_at = [](tracks::track_cursor& tracks, float row) {
    std::array<float, tracks::kTrackSlots> block{};
    tracks::eval_tracks_at(tracks, row, block);
    return block[std::size_t(tracks::slot_of_track(kZoom))];
  };
  // One sync before any edit, so both cursors hold the file's keys.
  session_sync(*s);
  // Row 8 lies on the linear curve from 1 at row 0 to 2.5 at row 16: 1 + (2.5 − 1) × 8/16 = 1.75.
  EXPECT_EQ(zoom_at(s->picture_tracks, 8), 1.75f) << "halfway from 1 to 2.5, before any edit";
  EXPECT_EQ(zoom_at(s->grid_tracks, 8), 1.75f);
  // Removes zoom's key at row 16 in the editor only.
  press(*s, "Delete");
  // The picture's cursor still shows the old keys until session_sync runs.
  EXPECT_EQ(zoom_at(s->picture_tracks, 8), 1.75f) << "not before the sync";
  session_sync(*s);
  // Without the row 16 key, the linear curve runs from 1 at row 0 to 40/256 at row 32. At row 8
  // that is 1 + 8 × (0.15625 − 1)/32 ≈ 0.789.
  EXPECT_EQ(zoom_at(s->picture_tracks, 8), 1.0f + 8 * (40 / 256.0f - 1) / 32) << "from 1 to 0.156 over 32 rows";
  // After the sync, the grid's cursor agrees with the picture's.
  EXPECT_EQ(zoom_at(s->grid_tracks, 8), zoom_at(s->picture_tracks, 8));
}

// Ctrl+S writes the editor's keys into the file, every other line kept.
TEST_F(StudioSession, SaveWritesTheEdits) {
  std::unique_ptr<studio_session> s = open(16);
  // The text exactly as copied from the fixture, before any edit.
  const std::string original = file();
  press(*s, "Delete");
  press(*s, "Ctrl+S");
  // The message names the full path that was written.
  EXPECT_EQ(s->message, "saved " + keys_.string());
  EXPECT_FALSE(session_modified(*s));
  std::string expected = original;
  // Only the removed key's line disappears, spacing and all; every other line, including comments
  // and bookmarks, should be byte for byte the same.
  expected.erase(expected.find("zoom     16    2.5  smooth\n"), std::string("zoom     16    2.5  smooth\n").size());
  EXPECT_EQ(file(), expected);
  // The check right after the save reports nothing, and it does not replace the "saved" message.
  EXPECT_EQ(session_check_files(*s), window_request::none) << "the studio's own save is no outside change";
  EXPECT_EQ(s->message, "saved " + keys_.string());
}

// A file changed on disk while modified: kept out, the first Ctrl+S only warns, the second writes.
TEST_F(StudioSession, SaveOverAnOutsideChangeAsksFirst) {
  // Open at row 16 so that Delete below removes the smooth key and leaves zoom with 2 keys.
  std::unique_ptr<studio_session> s = open(16);
  press(*s, "Delete");
  std::string outside = file();
  // An extra line appended, so the file differs from what the session last loaded or saved.
  outside += "#@ 30 from outside\n";
  std::ofstream(keys_) << outside;
  // With unsaved edits, the outside change is reported, with a redraw for the message, but it is
  // not loaded.
  EXPECT_EQ(session_check_files(*s), window_request::redraw);
  EXPECT_NE(s->message.find("changed on disk"), std::string::npos) << s->message;
  // The editor still holds its own 2 keys rather than the file's 3.
  EXPECT_EQ(zoom(*s).size(), 2u) << "the edits are kept";
  // The first save over an unseen change only warns, and the file keeps the outside text (checked
  // next).
  press(*s, "Ctrl+S");
  EXPECT_NE(s->message.find("Ctrl+S again overwrites it"), std::string::npos) << s->message;
  EXPECT_EQ(file(), outside);
  // The second Ctrl+S writes the editor's keys and drops the appended line.
  press(*s, "Ctrl+S");
  EXPECT_EQ(s->message, "saved " + keys_.string());
  EXPECT_EQ(file().find("from outside"), std::string::npos);
}

// An outside change without edits is loaded; a changed shader comes back as a request to build
// it, and what the window answers is kept or shown.
TEST_F(StudioSession, FilesChangedOutside) {
  // Open at row 0; nothing on disk differs from what was just loaded.
  std::unique_ptr<studio_session> s = open(0);
  // The shader was already taken as built in open(), so an unchanged check asks for nothing.
  EXPECT_EQ(session_check_files(*s), window_request::none);

  std::string edited = file();
  const std::string line = "zoom      0      1  linear";
  // Rewrites zoom's row 0 line with a value of 7.5 and different spacing.
  edited.replace(edited.find(line), line.size(), "zoom 0 7.5 linear");
  std::ofstream(keys_) << edited;
  // No edits are pending, so the change is loaded and only a redraw is asked for.
  EXPECT_EQ(session_check_files(*s), window_request::redraw);
  EXPECT_EQ(s->message, "keys.txt reloaded");
  // The new value is stored as 7.5 × 256 = 1920.
  EXPECT_EQ(zoom(*s)[0], (row_key{0, 1920, kLinear}));
  // A reload from disk leaves nothing unsaved.
  EXPECT_FALSE(session_modified(*s));

  // Same resolution line plus a comment, so the text still reads as a shader.
  const std::string other = std::string(kShader) + "// changed\n";
  std::ofstream(shader_) << other;
  // A changed shader comes back as a build request, and the text to build waits in
  // shader_candidate.
  EXPECT_EQ(session_check_files(*s), window_request::rebuild_shader);
  EXPECT_EQ(s->shader_candidate, other);
  // The window reports a failed build; the error is kept and shown.
  session_shader_built(*s, "shader.glsl:2: the shader does not build: no");
  EXPECT_EQ(session_error(*s), "shader.glsl:2: the shader does not build: no");
  // A failed build leaves shader_text at the last shader that built.
  EXPECT_EQ(s->shader_text, kShader) << "the last shader that built stays";
  std::ofstream(shader_) << other << "// mended\n";
  // Another change brings another build request.
  EXPECT_EQ(session_check_files(*s), window_request::rebuild_shader);
  // An empty error accepts the candidate and clears the shown error.
  session_shader_built(*s, "");
  EXPECT_EQ(session_error(*s), "");
  EXPECT_EQ(s->message, "shader.glsl reloaded");

  // Text with no resolution line at all.
  std::ofstream(shader_) << "no resolution\n";
  // Text that does not read as a shader is refused before any build, so only a redraw for the
  // error is asked for.
  EXPECT_EQ(session_check_files(*s), window_request::redraw) << "a shader that does not read is not built";
  EXPECT_NE(session_error(*s).find("shader.glsl"), std::string::npos) << session_error(*s);
}

// One history through key and song edits: each undo takes back the latest edit of either, and
// Ctrl+S then saves both files, the song's pattern line keeping its columns.
TEST_F(StudioSession, UndoGoesThroughKeyAndSongEdits) {
  // The cursor is on zoom's step key at row 32, which is also the lead's first note row.
  std::unique_ptr<studio_session> s = open(kLeadRow, true);
  const std::string song_before = file(song_);
  // zoom goes from 3 keys to 2.
  press(*s, "Delete");  // zoom's key at row 32
  press(*s, "F2");
  // On the song grid, "z" is the piano's first key, code 48.
  press(*s, "z");       // the lead's 40 there becomes C-2
  ASSERT_EQ(song_code(*s, kLead, kLeadRow), 48) << s->message;
  ASSERT_EQ(zoom(*s).size(), 2u);
  // Each step presses a key, then expects the lead's code at row 32 and zoom's key count.
  const struct {
    const char* key;
    int code;
    std::size_t zoom_keys;
  } steps[] = {{"Ctrl+Z", 40, 2}, {"Ctrl+Z", 40, 3}, {"Ctrl+Z", 40, 3}, {"Ctrl+Y", 40, 2}, {"Ctrl+Y", 48, 2}, {"Ctrl+Y", 48, 2}};
  // The steps run in order on one session, so each expectation depends on the ones before it.
  for (const auto& step : steps) {
    press(*s, step.key);
    EXPECT_EQ(song_code(*s, kLead, kLeadRow), step.code) << step.key << ": " << s->message;
    EXPECT_EQ(zoom(*s).size(), step.zoom_keys) << step.key << ": " << s->message;
  }
  // The last step's message, from the redo that had nothing to do.
  EXPECT_EQ(s->message, "nothing to redo");
  press(*s, "Ctrl+S");
  // One Ctrl+S writes both files, the song first; each gets its own "saved" part.
  EXPECT_EQ(s->message, "saved " + song_.string() + "; saved " + keys_.string());
  EXPECT_FALSE(session_modified(*s));
  std::string song_after = song_before;
  const std::string line = "pattern 1  40  -   -   40";
  // Only the first 40 of pattern 1's line becomes 48. The widths match, so the columns after it
  // stay where they were.
  song_after.replace(song_after.find(line), line.size(), "pattern 1  48  -   -   40");
  EXPECT_EQ(file(song_), song_after);
  // Undoing the song edit and saving again should restore the file's exact bytes.
  press(*s, "Ctrl+Z");
  press(*s, "Ctrl+S");
  EXPECT_EQ(file(song_), song_before) << "an edit undone and saved brings the bytes back";
}

// The song's save, like the keys', never replaces a version it has not shown: an outside save
// right before Ctrl+S (not yet seen) is kept, and the second Ctrl+S replaces just that version.
TEST_F(StudioSession, SongSaveOverAnOutsideChangeAsksFirst) {
  std::unique_ptr<studio_session> s = open(kLeadRow, true);
  press(*s, "F2");
  press(*s, "z");
  // Appended with no session_check_files afterwards, so the session has not seen this version.
  const std::string outside = file(song_) + "# from outside\n";
  std::ofstream(song_) << outside;
  // The save finds the unseen change on disk and only warns.
  press(*s, "Ctrl+S");
  EXPECT_EQ(s->message, "song.txt changed on disk: Ctrl+S again overwrites it");
  EXPECT_EQ(file(song_), outside);
  // The song edit is still pending.
  EXPECT_TRUE(session_song_modified(*s));
  // The second Ctrl+S replaces the version the warning was about.
  press(*s, "Ctrl+S");
  EXPECT_EQ(s->message, "saved " + song_.string());
  EXPECT_EQ(file(song_).find("from outside"), std::string::npos);
  // Both the song and the keys count as saved.
  EXPECT_FALSE(session_modified(*s));
}

// Waits, following the song at `row` as the studio's loop does, until `done` holds (false if it
// never does within a minute, which only a broken worker takes).
bool follow_until(studio_session& s, int row, const std::function<bool()>& done) {
  // A one-minute deadline, so a worker that never finishes fails the test instead of hanging it.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    // Drives the song side as the studio's loop does, at `row`, on every pass until `done` holds.
    studio_song_follow(s.song, row);
    // Yields so other threads get to run between polls.
    std::this_thread::yield();
  }
  return true;
}

// A slider dragged is heard as a preview from the row played, before its exact render has begun;
// the title counts the edited song once, the status line says which plays.
TEST_F(StudioSession, AParameterEditIsHeardAsAPreviewFirst) {
  constexpr int kRow = 70;  // past the checkpoint at row 64, which the preview goes on from
  // 128 song rows are rendered rather than open()'s default 1.
  std::unique_ptr<studio_session> s = open(kRow, true, 128);
  // Wait until the first song plays and its render has finished, so the edit below starts from a
  // settled state.
  ASSERT_TRUE(follow_until(*s, kRow, [&] { return studio_song_playing(s->song) == 1 && !s->song.songs.progress().rendering; }));
  // While song 1 plays unedited, the title shows no song number.
  EXPECT_EQ(session_title(*s).find(" song "), std::string::npos) << session_title(*s);

  s->song.songs.hold_before_row(1);  // the exact render stands held before its second row
  session_apply(*s, {studio_action::drag_operand, song_operand_arg(0, 4, 90)});  // the lead's gain (the cursor on it)
  // The drag's new gain shows in the message at once.
  EXPECT_NE(s->message.find("gain 90"), std::string::npos) << s->message;
  // The sync passes the edit on to the song side.
  session_sync(*s);
  // Wait until song 2 is playing while the exact render is held before row 1, so only a preview
  // can be heard.
  ASSERT_TRUE(follow_until(*s, kRow, [&] { return studio_song_playing(s->song) == 2 && s->song.songs.progress().held_at == 1; }));
  EXPECT_TRUE(s->song.songs.progress().preview);
  // The status line, at width 60, says the preview is what plays.
  EXPECT_NE(session_status(*s, 60).find("preview playing"), std::string::npos) << session_status(*s, 60);
  // The title counts the edited song once, as song 2.
  EXPECT_NE(session_title(*s).find(" song 2"), std::string::npos) << session_title(*s);

  // -1 lifts the hold so the exact render can finish.
  s->song.songs.hold_before_row(-1);
  ASSERT_TRUE(follow_until(*s, kRow, [&] { return !s->song.songs.progress().rendering; }));
  // Once rendering ends, the preview flag is cleared.
  EXPECT_FALSE(s->song.songs.progress().preview) << "the exact render took over";
  // Finishing the exact render does not raise the song number.
  EXPECT_EQ(studio_song_playing(s->song), 2) << "the exact render of the preview is the same song";
  EXPECT_NE(session_title(*s).find(" song 2"), std::string::npos) << session_title(*s);
}

// A note typed into the song grid, on the piano or as a code, is auditioned as soon as it is set.
TEST_F(StudioSession, ANoteTypedIsAuditioned) {
  std::unique_ptr<studio_session> s = open(kLeadRow, true);
  // The song side's count of notes auditioned so far.
  const auto auditions = [&] { return s->song.songs.progress().auditions; };
  press(*s, "F2");
  // One note is set from the piano ("z") and one as a typed code (52, then Return).
  for (const std::vector<std::string>& keys : {std::vector<std::string>{"z"}, {"5", "2", "Return"}}) {
    const int before = auditions();
    for (const std::string& key : keys) press(*s, key);
    // Each note set adds exactly one audition; keys[0] names the way that failed.
    ASSERT_TRUE(follow_until(*s, kLeadRow, [&] { return auditions() == before + 1; })) << keys[0];
  }
  // A snapshot of what the song side is playing now.
  const song_rerender::listening heard(s->song.songs);
  ASSERT_TRUE(heard.ready());
  // The song heard is numbered 2 after the two notes.
  EXPECT_EQ(heard.number(), 2);
}

TEST_F(StudioSession, KeysThroughTheBindingTable) {
  // The fixture's zoom keys, which a case expects when it leaves the keys alone.
  const std::vector<row_key> zoom = {{0, 256, kLinear}, {16, 640, kSmooth}, {32, 40, kStep}};
  // Values are in 256ths. A scale by 2 turns 640 into 1280. An offset of 1 over the selection from
  // 16 to 32 adds 256 to each key: 640 → 896 and 40 → 296. Insert at 16 pushes the later keys to
  // 17 and 33. Shift+Delete drops the key on row 16 and pulls row 32 up to 31.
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
      {"the picture's scale fixed", {"Alt+3"}, 16, zoom, "picture 1/4 fixed"},
      {"a modifier alone keeps an entry", {"4", "Left Shift", "Return"}, 16,
       {{0, 256, kLinear}, {16, 1024, kSmooth}, {32, 40, kStep}}, "zoom row 16: 4 smooth"},
  };
  // Every case starts on a fresh session at row 16, on zoom's smooth key.
  for (const auto& c : cases) {
    const std::unique_ptr<studio_session> session = open(16);
    studio_session& s = *session;
    for (const char* key : c.keys) press(s, key);
    EXPECT_EQ(play_whole_row(s.play), c.row) << c.what;
    // The editor's zoom keys, compared whole against the case's list.
    EXPECT_EQ(s.editor.state().tracks[kZoom], c.zoom) << c.what;
    // A width of 0 here, while other tests use 60.
    const std::string status = session_status(s, 0);
    const std::size_t at = status.find(c.says);
    EXPECT_NE(at, std::string::npos) << c.what << ": " << status;
    // A second search from just past the first match must fail, so the status line says the text
    // only once.
    EXPECT_EQ(status.find(c.says, at + 1), std::string::npos) << c.what << ": said twice: " << status;
  }
}

// The picture keeps up while playing or while a key repeats, at the scale its measured cost
// allows, and is at --size once paused and idle; the status line says which.
TEST_F(StudioSession, ThePictureKeepsUpWhileSomethingMoves) {
  // Unlike the other tables, every case below runs on this one session in order, so a case starts
  // from the state the case before it left behind.
  const std::unique_ptr<studio_session> session = open(16);
  studio_session& s = *session;
  // Records the cost of a picture at scale 1.
  preview_measured(s.preview, 1, 400);  // a picture at --size costs 400 ms: 1/4 keeps within the budget
  const struct {
    const char* what;
    std::vector<const char*> keys;
    bool held;
    int scale;
    const char* says;  // in the status line
  } cases[] = {
      {"paused and idle", {}, false, 1, "paused "},
      {"a key held down", {}, true, 4, "picture 1/4 within 50 ms"},
      {"playing", {"Space"}, false, 4, "playing  picture 1/4 within 50 ms"},
      {"paused again", {"Space"}, false, 1, "paused "},
      {"fixed while playing", {"Space", "Alt+2"}, false, 2, "picture 1/2 fixed"},
      {"chosen again", {"Alt+0"}, false, 4, "picture 1/4 within 50 ms"},
  };
  for (const auto& c : cases) {
    for (const char* key : c.keys) press(s, key);
    // Sets the key-held flag directly, as a repeating key would, with no key pressed.
    s.keys_held = c.held;
    // The scale is chosen from the cost measured above and from whether the session counts as
    // moving.
    EXPECT_EQ(preview_choose(s.preview, session_moving(s)), c.scale) << c.what;
    const std::string status = session_status(s, 0);
    // The status line names the scale and the 50 ms budget, or says the scale is fixed.
    EXPECT_NE(status.find(c.says), std::string::npos) << c.what << ": " << status;
    if (c.scale == 1) {
      // At scale 1 the status line does not mention the picture at all.
      EXPECT_EQ(status.find("picture"), std::string::npos) << c.what << ": " << status;
    }
  }
}

// The quit prompt stays armed across a lone modifier key; another key disarms it.
TEST_F(StudioSession, TheQuitPromptOutlastsAModifierKey) {
  const std::unique_ptr<studio_session> session = open(16);
  studio_session& s = *session;
  // Delete leaves unsaved edits, so the first Escape only arms the prompt. The two lone modifiers
  // leave it armed, and the last Escape quits.
  for (const char* key : {"Delete", "Escape", "Left Shift", "Right Ctrl", "Escape"}) press(s, key);
  EXPECT_TRUE(s.quit);
  const std::unique_ptr<studio_session> other = open(16);
  studio_session& t = *other;
  // Down between the two Escapes disarms the prompt, so the second Escape only arms it again.
  for (const char* key : {"Delete", "Escape", "Down", "Escape"}) press(t, key);
  EXPECT_FALSE(t.quit);
}

// An inserted row saved: the later keys' lines take their new rows, nothing else changes.
TEST_F(StudioSession, AnInsertedRowSaved) {
  const std::unique_ptr<studio_session> session = open(16);
  // The keys file exactly as copied, before the edit.
  const std::string before = file();
  studio_session& s = *session;
  // Insert at row 16 moves zoom's keys at rows 16 and 32 down a row, and the save writes them.
  for (const char* key : {"Insert", "Ctrl+S"}) press(s, key);
  std::string after = before;
  // 18 is the length of "zoom     16    2.5" (4 + 5 + 2 + 4 + 3). The new text is just as wide, so
  // every other column in the line stays put.
  after.replace(after.find("zoom     16    2.5"), 18, "zoom     17    2.5");
  // Same width again for row 32's line; nothing else in the file should differ.
  after.replace(after.find("zoom     32  0.156"), 18, "zoom     33  0.156");
  EXPECT_EQ(file(), after);
}

// The mouse's actions: a click on a cell, a drag, a click in the level column, a group folded
// (the cursor passes over its folded columns).
TEST_F(StudioSession, TheMousesActions) {
  // The cursor is on zoom at row 16.
  const std::unique_ptr<studio_session> session = open(16);
  studio_session& s = *session;
  // A click puts the cursor on row 40 in column 2.
  session_apply(s, {studio_action::move_to_cell, 40, 2});
  EXPECT_EQ(play_whole_row(s.play), 40);
  EXPECT_EQ(s.column, 2);
  // Dragging to row 44, column 3 selects from the cursor's cell to there: columns 2–3 and rows
  // 40–44.
  session_apply(s, {studio_action::select_to_cell, 44, 3});
  ASSERT_TRUE(s.selection);
  EXPECT_EQ(s.selection->first_column, 2);
  EXPECT_EQ(s.selection->last_column, 3);
  EXPECT_EQ(s.selection->first_row, 40);
  EXPECT_EQ(s.selection->last_row, 44);
  // A click in the level column moves only the row.
  session_apply(s, {studio_action::move_to_row, 100});
  EXPECT_EQ(play_whole_row(s.play), 100);
  // The fixture's columns: zoom, then cam#x, cam#y, cam#yz, cam#xz, fracselect.
  session_apply(s, {studio_action::fold_group, 0, 3});
  EXPECT_EQ(s.message, "cam folded");
  EXPECT_TRUE(session_column_shown(s, 1));
  EXPECT_FALSE(session_column_shown(s, 3));
  // The cursor sat in column 2, which is now hidden, so it goes to the group's first column, 1.
  EXPECT_EQ(s.column, 1) << "the cursor's column folded away: on the group's first";
  // One column to the right passes over the folded columns 2 to 5 and lands on fracselect.
  session_apply(s, {studio_action::move_columns, 1});
  EXPECT_EQ(session_cursor_track(s), tracks::track_index("fracselect"));
  // The same fold action on the folded group unfolds it.
  session_apply(s, {studio_action::fold_group, 0, 1});
  EXPECT_EQ(s.message, "cam unfolded");
  EXPECT_TRUE(session_column_shown(s, 3));
}

}  // namespace
