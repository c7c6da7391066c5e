// The studio's binding table, and reading its keys.
#include "studio/key_bindings.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "common/show_constants.h"

namespace {

using enum studio_action;
using enum key_context;

constexpr int kNudgeSteps = 16, kFineNudgeSteps = 1;  // 1/16 and 1/256 of a unit
// Home and End take rows 0 and kLastRow, the rows running from 0 to kRows − 1.
constexpr int kLastRow = show::kRows - 1;

// Order matters twice. key_binding_find takes the first match in table order within each of its
// passes, and key_help_rows adds an entry whose help is null to the row before it, so the first
// entry must carry help and a continuation must follow its row. A key bound in two contexts
// (Space, Escape, Backspace, Delete, Ctrl+Up, b, i) is told apart by the context. An arg of
// kKeyChar is replaced by the pressed key's character.
constexpr key_binding kTable[] = {
    {"Up", any, move_rows, -1,
     "one row up, down; a pattern up, down; the first, last row (the cursor's row is the play "
     "position: while playing, the sound restarts there at once)"},
    {"Down", any, move_rows, 1, nullptr},
    {"PageUp", any, move_rows, -show::kRowsPerPattern, nullptr},
    {"PageDown", any, move_rows, show::kRowsPerPattern, nullptr},
    {"Home", any, move_to_row, 0, nullptr},
    {"End", any, move_to_row, kLastRow, nullptr},
    {"Left", any, move_columns, -1, "the previous, next track"},
    {"Right", any, move_columns, 1, nullptr},
    {"Shift+Up", any, select_rows, -1,
     "the same moves, selecting a block of cells from where the cursor was"},
    {"Shift+Down", any, select_rows, 1, nullptr},
    {"Shift+PageUp", any, select_rows, -show::kRowsPerPattern, nullptr},
    {"Shift+PageDown", any, select_rows, show::kRowsPerPattern, nullptr},
    {"Shift+Home", any, select_to_row, 0, nullptr},
    {"Shift+End", any, select_to_row, kLastRow, nullptr},
    {"Shift+Left", any, select_columns, -1, nullptr},
    {"Shift+Right", any, select_columns, 1, nullptr},
    {"Ctrl+G", any, entry_open, int(entry_kind::row), "go to a row: type its number, then Enter"},
    {"Ctrl+PageUp", any, jump_key, -1, "the previous, next key of the cursor's track"},
    {"Ctrl+PageDown", any, jump_key, 1, nullptr},
    {"0-9, -, Keypad 0-9, Keypad -", grid, entry_start, kKeyChar,
     "start typing a value into the cursor's cell (while the grid is shown)"},
    {"0-9, -, ., Keypad 0-9, Keypad -, Keypad .", typing, entry_type, kKeyChar,
     "while typing: the value's digits, sign and decimal point"},
    {"A-Z, Shift+A-Z, Shift+-", naming, entry_type, kKeyChar,
     "while typing a bookmark's text: letters and spaces too"},
    {"Space", naming, entry_type, ' ', nullptr},
    {"Backspace", typing, entry_erase, 0, "while typing: take a character back"},
    {"Return, Keypad Enter", typing, entry_set, 0,
     "while typing: set the key (a new key takes the curve of the key before it; an existing key "
     "keeps its curve), or go to the row, scale, offset, pick the bookmark"},
    {"Escape", typing, entry_cancel, 0,
     "while typing: cancel. A value typed is set before any other key does its own (a move too); "
     "with a value that cannot be set, the other key waits"},
    {"i", any, next_curve, 0,
     "the key's curve: step, linear, smooth, ramp (a track's last key stays a step)"},
    {"Delete", any, remove_key, 0, "remove the key (not a track's key at row 0)"},
    {"Ctrl+Up", any, nudge, kNudgeSteps, "the key's value up, down by 1/16"},
    {"Ctrl+Down", any, nudge, -kNudgeSteps, nullptr},
    {"Ctrl+Shift+Up", any, nudge, kFineNudgeSteps, "the key's value up, down by 1/256"},
    {"Ctrl+Shift+Down", any, nudge, -kFineNudgeSteps, nullptr},
    {"Ctrl+C", any, copy, 0, "copy the selected block's keys (or the cursor's)"},
    {"Ctrl+X", any, cut, 0, "cut them (but those at row 0)"},
    {"Ctrl+V", any, paste, 0,
     "paste the keys copied at the cursor (rows and tracks from the block's top left)"},
    {"Insert", any, insert_row, 0,
     "insert a row at the cursor in its track (or the selection's tracks): later keys one row later"},
    {"Shift+Delete", any, delete_row, 0, "delete the row there: its keys go, later keys one row earlier"},
    {"Alt+Up", any, move_keys, -1,
     "the key (or the selection's keys) a row earlier, later; refused onto another key"},
    {"Alt+Down", any, move_keys, 1, nullptr},
    {"Ctrl+M, Keypad *", any, entry_open, int(entry_kind::scale),
     "scale the selection's values (or the key's) by a typed factor"},
    {"Ctrl+=, Keypad +", any, entry_open, int(entry_kind::offset), "offset them by a typed value"},
    {"Ctrl+Z", any, undo, 0, "undo; every edit is one step, for the whole session"},
    {"Ctrl+Y, Ctrl+Shift+Z", any, redo, 0, "redo"},
    {"Ctrl+S", any, save, 0, "save the keys, and the song file when the song has edits (when a file changed on disk meanwhile, a second Ctrl+S overwrites it)"},
    {"Ctrl+R", any, reload, 0, "load the keys file from disk, dropping unsaved edits"},
    {"b", any, entry_open, int(entry_kind::bookmark),
     "a bookmark at the row (#@ ROW TEXT in the keys file): type its text, Enter (with none: unnamed)"},
    {"Shift+B", any, toggle_bookmark, 0, "a bookmark at the row, or none"},
    {"Ctrl+B", any, entry_open, int(entry_kind::bookmark_pick), "the list of bookmarks: type a number, Enter goes there"},
    {",", any, previous_bookmark, 0, "the previous, next bookmark"},
    {".", any, next_bookmark, 0, nullptr},
    {"Space", any, play_pause, 0, "play or pause"},
    {"[", any, loop_start, 0, "the loop's start, end at the row"},
    {"]", any, loop_end, 0, nullptr},
    {"Backspace", any, clear_loop, 0, "no loop"},
    {"Tab", any, toggle_grid, 0, "hide or show the grid (the picture then fills the window)"},
    {"Ctrl+T", any, toggle_compact, 0, "compact grid: every track in a narrow column (the cursor's value above the grid)"},
    {"Alt+0", any, scale, 0,
     "the picture's scale chosen by the studio (the default): --size while paused and idle; while playing or "
     "while a key repeats, the largest of 1/1 to 1/8 that is drawn within 50 ms"},
    {"Alt+1", any, scale, 1, "the picture fixed at 1/1, 1/2, 1/4, 1/8 of --size"},
    {"Alt+2", any, scale, 2, nullptr},
    {"Alt+3", any, scale, 4, nullptr},
    {"Alt+4", any, scale, 8, nullptr},
    {"0", no_grid, scale, 0, "the same, while the grid is hidden"},
    {"1", no_grid, scale, 1, nullptr},
    {"2", no_grid, scale, 2, nullptr},
    {"3", no_grid, scale, 4, nullptr},
    {"4", no_grid, scale, 8, nullptr},
    {"Escape", any, close, 0,
     "quit (closing the window too); with unsaved edits, first a question in the status line: Escape "
     "again quits without saving"},
    {"F2", any, toggle_song, 0, "the song grid (the music tracks' patterns through the order) in place of the tracks grid, or back; in it, the keys below, and moves, blocks, Ctrl+C/X/V, undo and Ctrl+S as above"},
    {"z", song, song_note, 0, "song grid: a note, the keyboard as a piano: Z X C V B N M the white keys of the octave shown, S D G H J the black ones; Q W E R T Y U I the next octave's white keys, Shift+2 3 5 6 7 its black ones"},
    {"s", song, song_note, 1, nullptr}, {"x", song, song_note, 2, nullptr}, {"d", song, song_note, 3, nullptr},
    {"c", song, song_note, 4, nullptr}, {"v", song, song_note, 5, nullptr}, {"g", song, song_note, 6, nullptr},
    {"b", song, song_note, 7, nullptr}, {"h", song, song_note, 8, nullptr}, {"n", song, song_note, 9, nullptr},
    {"j", song, song_note, 10, nullptr}, {"m", song, song_note, 11, nullptr}, {"q", song, song_note, 12, nullptr},
    {"Shift+2", song, song_note, 13, nullptr}, {"w", song, song_note, 14, nullptr}, {"Shift+3", song, song_note, 15, nullptr},
    {"e", song, song_note, 16, nullptr}, {"r", song, song_note, 17, nullptr}, {"Shift+5", song, song_note, 18, nullptr},
    {"t", song, song_note, 19, nullptr}, {"Shift+6", song, song_note, 20, nullptr}, {"y", song, song_note, 21, nullptr},
    {"Shift+7", song, song_note, 22, nullptr}, {"u", song, song_note, 23, nullptr}, {"i", song, song_note, 24, nullptr},
    {"F3", song, song_octave, -1, "song grid: the piano an octave down, up (the octave is shown in the grid's corner)"},
    {"F4", song, song_octave, 1, nullptr},
    {"0-9, Keypad 0-9", song, entry_start, kKeyChar, "song grid: start typing a note code (Return sets it: 52 is E-2)"},
    {"Shift+\\, \\", song, song_hold, 0, "song grid: '|', the note held"},
    {"-, Keypad -", song, song_release, 0, "song grid: '-', the note released (silence where none sounds)"},
    {"Delete", song, song_release, 0, nullptr},
    {"Ctrl+Up", song, song_transpose, 1, "song grid: the cell's or the block's notes a semitone up, down"},
    {"Ctrl+Down", song, song_transpose, -1, nullptr},
    {"Ctrl+Shift+Up", song, song_transpose, 12, "song grid: an octave up, down"},
    {"Ctrl+Shift+Down", song, song_transpose, -12, nullptr},
    {"Ctrl+U", song, song_unique, 0, "song grid: a new pattern for the cursor's order entry, a copy of the one there, so that edits change no other place"},
    {"F5", song, mute, 0, "song grid: mute the cursor's track, or hear it again; F6: solo it, or not (for listening only: never saved nor exported; shown in the column's head)"},
    {"F6", song, solo, 0, nullptr},
    {"Ctrl+O", song, order_start, 0, "song grid: type the pattern number of the cursor's order entry (Return sets it; 0 is silence)"},
};

// A name's index is its bit in key_press::modifiers: Ctrl 1, Shift 2, Alt 4.
constexpr std::array<std::string_view, 3> kModifierNames = {"Ctrl+", "Shift+", "Alt+"};

// "0-9" or "Keypad 0-9": the range's first and last character at the name's end.
bool is_range(std::string_view key) {
  const std::size_t n = key.size();
  // Needs at least three characters, a '-' second from the end with something other than '-' after
  // it, and nothing or a space before the range: "A-Z" and "Keypad 0-9" qualify, "-", "Keypad -"
  // and "PageUp" do not.
  return n >= 3 && key[n - 2] == '-' && key[n - 1] != '-' && (n == 3 || key[n - 4] == ' ');
}

void add_presses(std::string_view chord, std::vector<key_press>& presses) {
  // Modifiers are stripped first, so "Shift+A-Z" expands to A through Z, each with Shift.
  key_press press = key_press_of(chord);
  if (!is_range(press.key)) {
    presses.push_back(std::move(press));
    return;
  }
  const std::size_t n = press.key.size();
  const char first = press.key[n - 3], last = press.key[n - 1];
  for (char c = first; c <= last; ++c) {
    key_press one = press;
    // The text before the range is kept: "Keypad 0-9" gives "Keypad 0" to "Keypad 9", ten presses
    // with the same modifiers.
    one.key = press.key.substr(0, n - 3) + c;
    presses.push_back(std::move(one));
  }
}

// `when`: the session's state (typing, naming, grid or no_grid). A bookmark's text takes the
// keys of any entry too.
bool holds(key_context binding, key_context when) {
  // While typing or naming only bindings of that context hold (plus typing ones while naming); an
  // any binding holds in every other context.
  return binding == when || (binding == typing && when == naming) || (binding == any && when != typing && when != naming);
}

// The character a key types: its own, a letter in upper case with Shift.
int key_char(const key_press& press) {
  const char c = press.key.back();
  // Only the last character of the key's name counts: "Keypad 5" types '5'. Shift turns '-' into
  // '_' and a letter into upper case; without Shift a letter is lower case whatever the name's
  // case.
  if (!std::isalpha(static_cast<unsigned char>(c))) return press.modifiers & kShift && c == '-' ? '_' : c;
  return press.modifiers & kShift ? std::toupper(c) : std::tolower(c);
}

// Greedy wrapping at spaces: a word starts a new line when the indent, the line, a space and the
// word would pass `width`. Continuation lines begin with `indent` spaces, the first does not, as
// the caller places it. A word longer than the width still gets a line of its own.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string out, line;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  return out + line;
}

}  // namespace

// The table as the rest of the studio sees it, in the order key_binding_find searches it.
extern const std::span<const key_binding> kKeyBindings = kTable;

key_press key_press_of(std::string_view chord) {
  key_press press;
  // Loops until a pass strips nothing, so modifiers may come in any order and "Shift+Ctrl+Up"
  // reads as Ctrl and Shift with "Up". A prefix is stripped only while something follows it, so
  // "Shift+" alone stays a key of that name.
  for (bool found = true; found;) {
    found = false;
    for (std::size_t i = 0; i < kModifierNames.size(); ++i)
      if (chord.size() > kModifierNames[i].size() && chord.starts_with(kModifierNames[i])) {
        press.modifiers |= 1u << i;
        chord.remove_prefix(kModifierNames[i].size());
        found = true;
      }
  }
  press.key = chord;
  return press;
}

std::vector<key_press> key_binding_presses(const key_binding& binding) {
  std::vector<key_press> presses;
  std::string_view keys = binding.keys;
  // Keys are separated by ", " exactly, so a lone "," key, its entry's whole text, is never split.
  for (std::size_t comma; (comma = keys.find(", ")) != std::string_view::npos; keys.remove_prefix(comma + 2))
    add_presses(keys.substr(0, comma), presses);
  add_presses(keys, presses);
  return presses;
}

bool key_press_is_modifier(const key_press& press) {
  // Matches SDL's names for the left and right modifier keys, such as "Left Shift" or "Right GUI".
  for (const char* side : {"Left ", "Right "})
    for (const char* name : {"Shift", "Ctrl", "Alt", "GUI"})
      if (press.key == std::string(side) + name) return true;
  return false;
}

const key_binding* key_binding_find(const key_press& press, key_context when, session_action& action) {
  // Two passes: first only bindings of exactly `when`, then every binding that holds for it, so in
  // the song grid its own Delete, Ctrl+Up or b wins over the any binding of the same key.
  for (const bool own : {true, false})
    for (const key_binding& b : kTable) {
      if (own ? b.when != when : !holds(b.when, when)) continue;
      // Modifiers must match exactly while names are compared without case, so the binding "b"
      // matches a pressed "B" without Shift, and Shift+B only with Shift. The presses are built
      // anew for each binding on every lookup.
      for (const key_press& p : key_binding_presses(b))
        if (p.modifiers == press.modifiers && strcasecmp(p.key.c_str(), press.key.c_str()) == 0) {
          action = {b.action, b.arg == kKeyChar ? key_char(press) : b.arg};
          return &b;
        }
    }
  // No binding matched; `action` is left as it was.
  return nullptr;
}

namespace {

// The keys as shown to a reader: a key that is one sign is quoted ('.'), to read apart from the
// commas between keys.
std::string shown_keys(std::string_view keys) {
  std::string shown;
  // `at` runs up to keys.size() inclusive, so the chord after the last ", " is shown too; `comma`
  // is clamped to the end.
  for (std::size_t at = 0; at <= keys.size();) {
    const std::size_t comma = std::min(keys.find(", ", at), keys.size());
    const std::string_view chord = keys.substr(at, comma - at);
    const std::string key = key_press_of(chord).key;
    // Only a one-character key that is neither letter nor digit is quoted, its modifiers left
    // outside: "Ctrl+=" shows as Ctrl+'=', "," as ',', while "Keypad -" stays as it is.
    const bool sign = key.size() == 1 && !std::isalnum(static_cast<unsigned char>(key[0]));
    shown += (shown.empty() ? "" : ", ") +
             (sign ? std::string(chord.substr(0, chord.size() - 1)) + "'" + key + "'" : std::string(chord));
    at = comma + 2;
  }
  return shown;
}

}  // namespace

std::vector<key_help_row> key_help_rows() {
  std::vector<key_help_row> rows;
  for (const key_binding& b : kTable) {
    // An entry without help adds its keys to the row before: the Up row becomes "Up, Down, PageUp,
    // PageDown, Home, End".
    if (b.help)
      rows.push_back({shown_keys(b.keys), b.help});
    else
      rows.back().keys += ", " + shown_keys(b.keys);
  }
  return rows;
}

std::string key_help_text() {
  constexpr std::size_t kKeysWidth = 20, kWidth = 80;  // as introtool's other help
  std::string text = "Keys:\n";
  for (const key_help_row& row : key_help_rows()) {
    // The keys start at column 2 and wrap with a 2-space indent within 80 columns.
    std::string line = "  " + wrapped(row.keys, 2, kWidth);
    // `last` is the length of the keys' last line, leading spaces included; the padding brings the
    // help to column 22: "  Ctrl+G" is 8 long and gets 14 spaces.
    const std::size_t last = line.size() - (line.rfind('\n') + 1);
    // Keys longer than their column put the help on a line of its own.
    line += last > kKeysWidth ? "\n" + std::string(kKeysWidth + 2, ' ') : std::string(kKeysWidth + 2 - last, ' ');
    // Help lines wrap with a 22-space indent, so they stay in the help column.
    text += line + wrapped(row.help, kKeysWidth + 2, kWidth) + "\n";
  }
  return text;
}

std::string key_markdown_table() {
  // Keys and help go into the cells as they are, one table row per help row.
  std::string table = "| Keys | What they do |\n|---|---|\n";
  for (const key_help_row& row : key_help_rows()) table += "| " + row.keys + " | " + row.help + " |\n";
  return table;
}
