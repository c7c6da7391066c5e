// Unsaved edits kept safe whenever the studio ends without saving them, other than by the
// author's own choice: stopped by a signal (SIGTERM, SIGINT, SIGHUP, ...), its X connection or
// window lost, or a failure. Each file's unsaved text goes into a new file beside it
// (unsaved_copy_write: PATH.unsaved, or PATH.unsaved.N where that name is taken), and the one
// line that says why the studio ended names it. The edited files themselves are untouched, and
// nothing is written when nothing is unsaved.
//
//   studio_unsaved_install();              once, at start (signals); the window hands
//                                          studio_unsaved_write to x11_errors_final_step
//   studio_unsaved_keep(path, text);       after every change to a file's edits, and after
//                                          each save: the text a save would write, or "" when
//                                          nothing is unsaved
//   error + studio_unsaved_write()         the line when the studio ends on a failure
#pragma once
#include <string>

void studio_unsaved_install();
void studio_unsaved_keep(const std::string& path, std::string text);
// Writes every file's unsaved text (once: then nothing is unsaved) and returns what the line
// adds: "; unsaved edits written to PATH.unsaved", or why they could not be, or "".
std::string studio_unsaved_write();
