// Formats the studio's window title.
#include "studio/studio_title.h"

#include <cstdio>

namespace {
// For example, 3.456f gives "3.46".
std::string two_decimals(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(value));
  return text;
}
}  // namespace

// The parts keep this order because tests read the title. The song number shows only above 1, so
// the opening song adds nothing. A negative `pictures` leaves out the counts, whose "heard"
// repeats `state.song`.
std::string studio_title(const studio_title_state& state) {
  std::string title = "studio: row " + two_decimals(state.row) + (state.playing ? " playing" : " paused");
  if (state.looping) title += " loop " + two_decimals(state.loop_start) + "-" + two_decimals(state.loop_end);
  if (state.modified) title += " modified";
  if (state.song > 1) title += " song " + std::to_string(state.song);
  if (state.rendering) title += " rendering";
  if (!state.error.empty()) title += " error: " + state.error;
  if (state.pictures >= 0)
    title += " pictures " + std::to_string(state.pictures) + " first " + two_decimals(state.first_row) + " heard " +
             std::to_string(state.song);
  return title;
}
