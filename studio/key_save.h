// Writing the keys file, and the unsaved edits beside it, through introtool's safe writer: a
// temporary file renamed over the old one once complete, its permission bits kept; a symbolic
// link is written through to its target.
#pragma once
#include <string>

bool save_keys_text(const std::string& path, const std::string& text, std::string& error);

// Where unsaved edits of the keys file at `path` go when the studio is stopped: PATH.unsaved.
std::string unsaved_keys_path(const std::string& path);
