// X errors while the show runs. SDL's own X error handler, on any error, switches the display
// mode back from inside Xlib's error path; Xlib is not re-entrant there, so when another client
// destroys the show's window the main thread can block for ever in the buffer swap. These
// handlers replace SDL's and never call back into Xlib: an error about a window or drawable is
// noted, and a lost connection ends the process at once with one line (after a final step of
// the program's own, such as keeping unsaved work).
//
// Two library calls read what a failed request leaves unset when the window is gone: SDL's GL
// context creation takes the window's visual from attributes it never checks, and crashes; Mesa's
// software renderer takes the window's size the same way whenever it uses the window's
// framebuffer (on making the context current, and on the first use after each buffer swap). So
// the show checks that the window is still there and creates the context while it holds every
// other client off, and checks again right before each presentation.
#pragma once
#include <string>

struct SDL_Window;

// Installs the handlers for the X connection of `window`; a lost connection is reported as
// "PROGRAM: ...". Does nothing where the window is not on X.
void x11_errors_install(SDL_Window* window, const char* program);

// A step run when the connection is lost, before the line and the exit; it must make no X call.
// What it returns ends the line.
void x11_errors_final_step(std::string (*step)());

// Asks the X server about the window, after all requests sent so far, and tells whether the
// window or its drawable is gone.
bool x11_errors_window_lost();

// Hold every other X client off (a server grab) from x11_errors_hold_others to
// x11_errors_release_others, so that the window cannot vanish between a check and what follows.
// The whole display waits meanwhile: keep it short.
void x11_errors_hold_others();
void x11_errors_release_others();
