// Writing the files the studio edits (the keys file, the song file): a save through
// introtool's safe writer that never replaces what the author has not seen, and the copy of
// unsaved edits kept when the studio ends without a save.
#pragma once
#include <string>

#include "studio/studio_files.h"

enum class save_result { saved, changed_on_disk, failed };

// Replaces the file's contents by `text`: a temporary file renamed over it once complete and on
// disk, its permission bits kept, to a symbolic link's target. Right before the rename the
// file on disk is compared with file.known; when it differs (an outside save, a broken one, a
// file removed or something else put there) nothing is written, file.known takes what is on
// disk now, and changed_on_disk says so: a second call replaces just that, unless it changed
// again. On success file.known holds `text` and the save is no outside change to the next
// watched_file_changed. A name that holds something other than a regular file is never
// written (failed). On failure `error` is one line and nothing is left behind.
save_result watched_file_save(watched_file& file, const std::string& text, std::string& error);

// Writes `text` into a new regular file beside `path`, never over anything, never through a
// symbolic link and never waiting: PATH.unsaved, or where that name holds anything, the first
// free of PATH.unsaved.1, PATH.unsaved.2, ... `written` then names it. On failure `error` is
// one line and nothing is left behind.
bool unsaved_copy_write(const std::string& path, const std::string& text, std::string& written, std::string& error);
