// Polls a file's identity, size and times.
#include "studio/studio_files.h"

#include <sys/stat.h>

namespace {
bool same_time(const std::timespec& a, const std::timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
}  // namespace

bool watched_file_changed(watched_file& file) {
  struct stat st {};
  const bool exists = stat(file.path.c_str(), &st) == 0;
  watched_file now{file.path};
  if (exists) now = {file.path, st.st_dev, st.st_ino, std::int64_t(st.st_size), st.st_mtim, st.st_ctim};
  const bool changed = now.device != file.device || now.inode != file.inode || now.size != file.size ||
                       !same_time(now.modified, file.modified) || !same_time(now.changed, file.changed);
  file = now;
  return changed;
}
