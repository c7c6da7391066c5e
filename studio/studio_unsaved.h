// Unsaved edits kept safe when a signal stops the studio (SIGTERM, SIGINT, SIGHUP, ...): they go
// to KEYS.unsaved beside the keys file, through the safe writer, and the one line that says
// introtool was interrupted names that file. The keys file itself is untouched.
//
//   studio_unsaved_install();                   once, at start
//   studio_unsaved_keep(keys_path, text);       after every change: the text a save would
//                                               write, or "" when nothing is unsaved
#pragma once
#include <string>

void studio_unsaved_install();
void studio_unsaved_keep(const std::string& keys_path, std::string text);
