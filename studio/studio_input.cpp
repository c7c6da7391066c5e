// SDL's keys into the binding table's names, and the session's requests on the picture.
#include "studio/studio_input.h"

#include "studio/studio_picture.h"

key_press studio_input_press(const SDL_Keysym& key) {
  key_press press;
  if (key.mod & KMOD_CTRL) press.modifiers |= kCtrl;
  if (key.mod & KMOD_SHIFT) press.modifiers |= kShift;
  if (key.mod & KMOD_ALT) press.modifiers |= kAlt;
  press.key = SDL_GetKeyName(key.sym);
  return press;
}

void studio_input_carry_out(studio_session& s, window_request request) {
  if (request != window_request::rebuild_shader) return;
  std::string error;
  picture_rebuild(*s.shader_candidate, session_shader_name(s), error);
  session_shader_built(s, error);
}
