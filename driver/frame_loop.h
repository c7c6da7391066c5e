// The frame loop: the rest of the main thread's life after start-up. The audio play position
// is its only clock; it ends the process on Escape, on a close request or at the song's end.
#pragma once

// One iteration: presents the depth-of-field image of the previous iteration's scene (white in
// the first iteration), reads the play position and draws the scene pass for it. False when
// the show is to end: Escape, a close request, or the song's end reached.
bool frame_loop_iteration();

// Runs iterations until one says the show ends, then ends the process with exit code 0.
[[noreturn]] void run_frame_loop();
