// The studio's keys: one table of {keys, when, action, argument, help}. The window turns each key
// pressed into an action through it (studio_session.h: session_press), `introtool studio --help`
// lists it, and docs/authoring.md's table of keys is checked against it (tests/studio).
//
// Keys are written as SDL names them ("Up", "PageDown", "Keypad Enter", "[", "i"; letters in any
// case), after their modifiers in the order Ctrl+Shift+Alt+; several are separated by ", ", and
// "0-9" stands for the keys 0 to 9 ("Keypad 0-9" for the keypad's). A row without help is shown
// with the row above it.
#pragma once
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/studio_actions.h"

// When a binding holds.
enum class key_context : std::uint8_t {
  any,      // whenever no value is being typed (and then too, with Ctrl or Alt)
  typing,   // while a value (or a row, a factor, a number) is being typed
  naming,   // while a bookmark's text is being typed (the typing bindings hold too)
  grid,     // while the grid is shown and no value is being typed
  no_grid,  // while the grid is hidden
  song,     // while the song grid is shown and no value is being typed (before `any`)
};

// The binding's argument is the key's own character ('0'-'9', '-', '.'; a letter in lower case,
// in upper case with Shift).
// (No action's own argument: -1 is a move up.)
constexpr int kKeyChar = std::numeric_limits<int>::min();

struct key_binding {
  const char* keys;
  key_context when;
  studio_action action;
  int arg;
  const char* help;  // null: shown with the row above
};

extern const std::span<const key_binding> kKeyBindings;

enum key_modifier : unsigned { kCtrl = 1, kShift = 2, kAlt = 4 };

// One key pressed: its modifiers and its SDL name.
struct key_press {
  unsigned modifiers = 0;
  std::string key;
};

// "Ctrl+Shift+Z" as a key press.
key_press key_press_of(std::string_view chord);
// The key presses a binding's keys stand for, ranges spelled out.
std::vector<key_press> key_binding_presses(const key_binding& binding);
// Whether the key is a modifier itself ("Left Shift", "Right Ctrl", ...): no binding, no effect.
bool key_press_is_modifier(const key_press& press);
// The binding of `press` among those that hold in `when` (those for `when` itself before those
// for any), or null; `action` gets its argument.
const key_binding* key_binding_find(const key_press& press, key_context when, session_action& action);

// The keys as rows of {keys, help}: each row with help and the rows without after it.
struct key_help_row {
  std::string keys, help;
};
std::vector<key_help_row> key_help_rows();
// The keys as `introtool studio --help` lists them.
std::string key_help_text();
// The keys as a Markdown table, as docs/authoring.md shows them (a test holds the two equal).
std::string key_markdown_table();
