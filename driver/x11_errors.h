// X errors while the show runs. SDL's own X error handler, on any error, switches the display
// mode back from inside Xlib's error path; Xlib is not re-entrant there, so when another client
// destroys the show's window the main thread can block for ever in the buffer swap. These
// handlers replace SDL's and never call back into Xlib: an error about a window or drawable is
// noted, and a lost connection ends the process at once with one line.
#pragma once

struct SDL_Window;

// Installs the handlers for the X connection of `window`. Does nothing where the window is not
// on X.
void x11_errors_install(SDL_Window* window);

// Waits until the X server has processed all requests sent so far, then tells whether it has
// reported the window or its drawable as gone.
bool x11_window_lost();
