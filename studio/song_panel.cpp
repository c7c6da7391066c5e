// The instrument panel's ImGui controls.
#include "studio/song_panel.h"

#include <imgui.h>

#include <string>
#include <vector>

#include "studio/song_instrument.h"

// Draws a fixed, unmovable window against the display's right edge and returns at most one action
// per frame: each changed control overwrites `asked`, so when two change in one frame the later
// one wins. The text after "###" is the window's ImGui ID, which stays the same while the number
// and name in the title change.
std::optional<session_action> song_panel_draw(const song_document& document, const song_cells& cells,
                                              int instrument, float top, float height, float width) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({display.x - width, top});
  ImGui::SetNextWindowSize({width, height});
  ImGui::SetNextWindowBgAlpha(0.85f);
  const std::string title = "instrument " + std::to_string(instrument) + " " +
                            document.song().instrument_names[std::size_t(instrument)] + "###instrument";
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  std::optional<session_action> asked;
  // This must run right after the widget call, because ImGui's item queries describe the last item
  // drawn. A drag sends set_operand on its first frame and drag_operand after that.
  const auto ask = [&](int unit, const panel_control& control, int value) {
    // A slider still held after the frame it was taken moves its step on.
    const bool held = ImGui::IsItemActive() && !ImGui::IsItemActivated();
    asked = session_action{held ? studio_action::drag_operand : studio_action::set_operand,
                           song_operand_arg(unit, control.byte, panel_control_byte(control, value))};
  };
  for (const panel_unit& unit : song_instrument_panel(document, cells, instrument)) {
    // Pushing the unit's number and then the control's index keeps controls with the same name in
    // different units from sharing an ImGui ID.
    ImGui::PushID(unit.unit);
    ImGui::TextColored({0.6f, 0.75f, 1.0f, 1.0f}, "%d %s", unit.unit, unit.title.c_str());
    for (std::size_t i = 0; i < unit.controls.size(); ++i) {
      const panel_control& control = unit.controls[i];
      ImGui::PushID(int(i));
      // The widget edits this copy, and control.value is never written; a change reaches the
      // document only through the returned action.
      int value = control.value;
      switch (control.type) {
        case panel_control::kind::slider:
          if (ImGui::SliderInt(control.name.c_str(), &value, 0, 128)) ask(unit.unit, control, value);
          break;
        case panel_control::kind::choice: {
          std::vector<const char*> names;
          // All the strings are built before any pointer is taken, because growing `kept` can move
          // short strings' buffers and leave earlier c_str pointers dangling.
          std::vector<std::string> kept;
          for (const auto& option : control.options) kept.emplace_back(option.first);
          for (const std::string& name : kept) names.push_back(name.c_str());
          if (ImGui::Combo(control.name.c_str(), &value, names.data(), int(names.size()))) ask(unit.unit, control, value);
          break;
        }
        case panel_control::kind::flag: {
          bool on = value != 0;
          if (ImGui::Checkbox(control.name.c_str(), &on)) ask(unit.unit, control, on ? 1 : 0);
          // A run of flags shares one line: each flag followed by another flag stays on the same
          // line.
          if (i + 1 < unit.controls.size() && unit.controls[i + 1].type == panel_control::kind::flag) ImGui::SameLine();
          break;
        }
        case panel_control::kind::shown: ImGui::Text("%s: %s", control.name.c_str(), control.text.c_str()); break;
      }
      ImGui::PopID();
    }
    ImGui::PopID();
  }
  ImGui::End();
  return asked;
}
