// The window's side of the session: SDL's key presses as the binding table names them, and the
// session's requests carried out on the picture (studio_session.h).
//
//   each key event: request = session_press(s, studio_input_press(event.key.keysym));
//   each request:   studio_input_carry_out(s, request)
#pragma once
#include <SDL.h>

#include "studio/studio_session.h"

// The key with Ctrl, Shift and Alt (either side) as modifiers; others are left out.
key_press studio_input_press(const SDL_Keysym& key);
// Builds the shader candidate when asked to (its error goes to the session).
void studio_input_carry_out(studio_session& s, window_request request);
