// Polls a file's size and modification time.
#include "tools/studio_files.h"

#include <sys/stat.h>

bool watched_file_changed(watched_file& file) {
  struct stat st {};
  const bool exists = stat(file.path.c_str(), &st) == 0;
  // A missing file gives size -1 and a zero time, the same as a fresh watched_file. So a file
  // missing at the first look does not count as changed.
  const std::int64_t size = exists ? std::int64_t(st.st_size) : -1;
  const std::timespec modified = exists ? st.st_mtim : std::timespec{};
  // Any difference in size, seconds or nanoseconds counts as a change.
  const bool changed =
      size != file.size || modified.tv_sec != file.modified.tv_sec || modified.tv_nsec != file.modified.tv_nsec;
  file.size = size;
  file.modified = modified;
  return changed;
}
