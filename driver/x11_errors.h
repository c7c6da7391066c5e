// X errors while the show runs. SDL's own X error handler, on any error, switches the display
// mode back from inside Xlib's error path; Xlib is not re-entrant there, so when another client
// destroys the show's window the main thread can block for ever in the buffer swap. These
// handlers replace SDL's and never call back into Xlib: an error about a window or drawable is
// noted, and a lost connection ends the process at once with one line.
//
// Mesa's software renderer asks the X server for the window's size whenever it uses the window's
// framebuffer (on making the context current, on the first use after each buffer swap) and, when
// the window is gone, goes on with an unset size, which can crash it. So the show asks first:
// right before creating the context and right before each presentation.
#pragma once

struct SDL_Window;

// Installs the handlers for the X connection of `window`. Does nothing where the window is not
// on X.
void x11_errors_install(SDL_Window* window);

// Asks the X server about the window, after all requests sent so far, and tells whether the
// window or its drawable is gone.
bool x11_window_lost();
