// Ending the process: at once, without joining the synthesizer thread, but with the display
// mode and the cursor given back.
#pragma once
#include <string>

// Gives the desktop its mode and the cursor back and exits with `code` at once: neither the
// synthesizer thread nor GL work still queued is waited for.
[[noreturn]] void show_exit(int code);

// Prints "intro: <message>" as one line on stderr and exits with code 1.
[[noreturn]] void show_exit_fail(const std::string& message);
