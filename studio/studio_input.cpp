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

bool studio_input_carry_out(studio_session& s, window_request request, std::string& error) {
  switch (request) {
    case window_request::none:
    case window_request::redraw: return true;
    case window_request::rescale:
      return picture_setup(session_picture_width(s), session_picture_height(s), s.shader_text, s.shader_file.path,
                           error);
    case window_request::rebuild_shader: {
      std::string built_error;
      picture_rebuild(*s.shader_candidate, session_shader_name(s), session_picture_width(s),
                      session_picture_height(s), built_error);
      session_shader_built(s, built_error);
      return true;
    }
  }
  return true;
}
