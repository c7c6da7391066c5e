// The display: a borderless 1920×1080 fullscreen window without cursor, its GL 4.3
// compatibility context, and presenting the picture's framebuffer in it.
#pragma once
#include <string>

// Switches the display to 1920×1080 where it can (a temporary change, undone at exit) and opens
// the fullscreen window with a double-buffered RGBA pixel format with 8 alpha bits and the
// deepest depth buffer offered up to 32 bits; hides the cursor. False with `error` when there is
// no display or no such window.
bool display_open(std::string& error);

// Creates the GL 4.3 compatibility context and makes it current on this thread.
bool display_create_context(std::string& error);

// Gives the desktop its own mode and the cursor back, without waiting for the GL work queued
// (the window itself goes with the process).
void display_restore();

// Shows the picture in `framebuffer` (1920×1080), scaled to fill the window with its aspect
// kept and black bars around it, and swaps buffers. Drawing then goes to `framebuffer` again.
// False when the window has been destroyed from outside: the show cannot go on.
bool display_present(unsigned framebuffer);

// Why the show stops when its window is destroyed from outside.
inline constexpr const char* kDisplayWindowClosed = "the window was closed by another program";
