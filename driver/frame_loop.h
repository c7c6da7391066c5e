// The frame loop: the rest of the main thread's life after start-up. The audio play position
// is its only clock; it ends the process on Escape, on a close request or at the song's end.
#pragma once

[[noreturn]] void run_frame_loop();
