// A GL 4.3 compatibility context without a display, through SDL's offscreen video driver, for
// tests of the GL passes.
#pragma once

// Creates the context once per process and makes it current; false (with a message on
// stderr) when none can be had.
bool make_offscreen_gl_context();
