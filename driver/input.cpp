// Escape and window-close handling on SDL events, and the hangup signal.
#include "driver/input.h"

#include <SDL.h>

#include <csignal>

namespace {

// Set by the hangup handler; read once per frame-loop iteration.
volatile std::sig_atomic_t hangup_seen;

#ifdef SIGHUP
extern "C" void note_hangup(int) { hangup_seen = 1; }
#endif

// An end request seen while draining events, kept until input_end_requested reports it.
struct {
  bool seen;
} end_request;

}  // namespace

void input_end_on_hangup() {
#ifdef SIGHUP
  struct sigaction action {};
  if (sigaction(SIGHUP, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  action.sa_handler = note_hangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);
#endif
}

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
  const bool requested = end_request.seen || hangup_seen || SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE];
  end_request.seen = false;
  return requested;
}
