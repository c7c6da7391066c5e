// An instrument as the slider panel shows it: its units in order, each with its label, its
// parameters as sliders (0 to 128), its raw choices as selectors (the oscillator's waveform and
// lfo, the filter's outputs, the in unit's channel), and what is only shown (a send's target, a
// delay's lengths). A control's new value becomes an operand byte for song_editor::set_operand.
#pragma once
#include <string>
#include <vector>

#include "studio/song_document.h"
#include "synth/song_words.h"

struct panel_control {
  enum class kind : std::uint8_t {
    slider,  // value 0 to 128
    choice,  // value: the index of the option chosen among `options`
    flag,    // value 0 or 1: `bit` set
    shown,   // `text` only
  };
  kind type = kind::slider;
  std::string name;                // "attack", "wave", "lfo", "to"
  int byte = 0;                    // the operand byte it sets, in the unit
  int value = 0;
  int current = 0;                 // the operand byte now
  song_text::bit_names options;    // choice
  int bit = 0;                     // flag
  std::string text;                // shown
};

struct panel_unit {
  int unit = 0;
  std::string title;  // "body: oscillator"
  std::vector<panel_control> controls;
};

// The controls of `instrument` in `cells`.
std::vector<panel_unit> song_instrument_panel(const song_document& document, const song_cells& cells, int instrument);
// The operand byte that gives `control` the value `value` (for a choice, the option's index).
int panel_control_byte(const panel_control& control, int value);

// One action argument for operand byte `byte` of unit `unit` set to `value`, and back.
constexpr int song_operand_arg(int unit, int byte, int value) { return unit << 16 | byte << 8 | value; }
constexpr void song_operand_of(int arg, int& unit, int& byte, int& value) {
  unit = arg >> 16;
  byte = arg >> 8 & 0xff;
  value = arg & 0xff;
}

