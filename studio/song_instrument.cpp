// The slider panel's reading of an instrument's units.
#include "studio/song_instrument.h"

#include "synth/opcodes.h"

namespace {

// The waveform is one of three, the lfo a flag beside it.
const song_text::bit_names kWaves = song_text::bit_names(song_text::kWaveNames).first(3);

// The mask joins every option's bits; the byte's bits under it pick the first option they equal, 0
// when none does. With options of bits 1 and 2, byte 6 masks to 2 and gives index 1.
int option_index(song_text::bit_names options, int byte) {
  int mask = 0;
  for (const auto& option : options) mask |= option.second;
  for (std::size_t i = 0; i < options.size(); ++i)
    if ((byte & mask) == options[i].second) return int(i);
  return 0;
}

panel_control choice(std::string_view name, int byte, int value, song_text::bit_names options) {
  return {panel_control::kind::choice, std::string(name), byte, option_index(options, value), value, options, 0, {}};
}

panel_control flag(std::string_view name, int byte, int value, int bit) {
  return {panel_control::kind::flag, std::string(name), byte, (value & bit) ? 1 : 0, value, {}, bit, {}};
}

panel_control shown(std::string_view name, int byte, int value, std::string text) {
  return {panel_control::kind::shown, std::string(name), byte, 0, value, {}, 0, std::move(text)};
}

}  // namespace

std::vector<panel_unit> song_instrument_panel(const song_document& document, const song_cells& cells, int instrument) {
  std::vector<panel_unit> panel;
  const auto& units = document.units()[std::size_t(instrument)];
  for (std::size_t k = 0; k < units.size(); ++k) {
    const unit_words& u = units[k];
    const vx::opcode_info& info = vx::kOpcodeTable[u.op];
    // Values come from the cells passed, not the file read, so the panel shows edits as they
    // stand; each unit's bytes start at its operands_at.
    const std::uint8_t* bytes = cells.operands.data() + u.operands_at;
    panel_unit p;
    p.unit = int(k);
    p.title = (u.label.empty() ? "" : u.label + ": ") + std::string(info.name);
    for (int i = 0; i < info.transformed; ++i)
      p.controls.push_back({panel_control::kind::slider, std::string(vx::param_name(u.op, i)), i, bytes[i], bytes[i], {}, 0, {}});
    const int raw = info.transformed;
    const auto key = [&](int i) { return song_text::raw_key(info.raw_kind, i); };
    switch (info.raw_kind) {
      case vx::raw_operands::none: break;
      case vx::raw_operands::send_target:
        p.controls.push_back(shown(key(0), raw, bytes[raw], u.target + (u.consume ? " (consumed)" : "")));
        break;
      case vx::raw_operands::waveform:
        // The waveform byte yields two controls on the same byte: a choice among the first three
        // wave names and the lfo flag.
        p.controls.push_back(choice(key(0), raw, bytes[raw], kWaves));
        p.controls.push_back(flag(song_text::kWaveNames[3].first, raw, bytes[raw], vx::kLfo));
        break;
      case vx::raw_operands::filter_outputs:
        // One flag per filter output, each on its own bit of the same byte.
        for (const auto& [name, bit] : song_text::kFilterNames) p.controls.push_back(flag(name, raw, bytes[raw], bit));
        break;
      case vx::raw_operands::delay_lines:
        p.controls.push_back(shown(key(0), raw, bytes[raw], std::to_string(bytes[raw])));
        // The second delay byte is shown through vx::delay_lines, not as stored.
        p.controls.push_back(shown(key(1), raw + 1, bytes[raw + 1], std::to_string(vx::delay_lines(bytes[raw + 1]))));
        break;
      case vx::raw_operands::channel: p.controls.push_back(choice(key(0), raw, bytes[raw], song_text::kChannelNames)); break;
    }
    panel.push_back(std::move(p));
  }
  return panel;
}

// Turns a control's new value into its operand byte, starting from the byte's current value: a
// choice swaps only the option bits, so with option bits 1 and 2 and a current 6, choosing the
// option of bit 1 gives 5; a flag sets or clears its bit; a shown control returns the byte
// unchanged.
int panel_control_byte(const panel_control& control, int value) {
  const int now = control.current;
  switch (control.type) {
    case panel_control::kind::slider: return value;
    case panel_control::kind::choice: {
      int mask = 0;
      for (const auto& option : control.options) mask |= option.second;
      return (now & ~mask) | control.options[std::size_t(value)].second;
    }
    case panel_control::kind::flag: return value ? now | control.bit : now & ~control.bit;
    case panel_control::kind::shown: return now;
  }
  return now;
}

