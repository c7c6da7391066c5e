// Escape and window-close handling on SDL events.
#include "driver/input.h"

#include <SDL.h>

namespace {

// An end request seen while draining events, kept until input_end_requested reports it.
struct {
  bool seen;
} end_request;

}  // namespace

void input_poll() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
        (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
      end_request.seen = true;
  }
}

bool input_end_requested() {
  input_poll();
  const bool requested = end_request.seen || SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE];
  end_request.seen = false;
  return requested;
}
