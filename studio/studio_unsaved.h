// Unsaved edits kept safe when a signal stops the studio (SIGTERM, SIGINT, SIGHUP, ...): each
// edited file's text goes to FILE.unsaved beside it (keys.txt.unsaved, song.txt.unsaved), through
// the safe writer, and the one line that says introtool was interrupted names those files. The
// files themselves are untouched.
//
//   studio_unsaved_install();                   once, at start
//   studio_unsaved_keep(path, text);            after every change of the file at `path`: the
//                                               text a save would write, or "" when nothing is
//                                               unsaved
#pragma once
#include <string>

void studio_unsaved_install();
void studio_unsaved_keep(const std::string& path, std::string text);
