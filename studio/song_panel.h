// The instrument panel, drawn with Dear ImGui beside the picture while the song grid is shown:
// the units of the cursor's column's instrument in order, each parameter a slider 0 to 128, the
// waveform, lfo, filter outputs and channel as selectors, a send's target and a delay's lengths
// shown. A value moved comes back as the session's action (studio_actions.h: set_operand, with
// song_operand_arg).
#pragma once
#include <optional>

#include "studio/song_document.h"
#include "studio/studio_actions.h"

// Draws the panel for `instrument` in the band from `top` of `height` pixels at the window's
// right, `width` wide; the action a control asks for, if any.
std::optional<session_action> song_panel_draw(const song_document& document, const song_cells& cells,
                                              int instrument, float top, float height, float width);
