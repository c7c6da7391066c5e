// Telling the viewer why the show cannot start: one line.
#pragma once

// Shows `line` (no newline) to whoever started the show: on stderr, or on Windows in a message
// box when the process has no stderr (started from the desktop).
void failure_report(const char* line);
