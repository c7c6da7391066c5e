// Polls a file's identity, size and times, and reads it as the studio knows it.
#include "studio/studio_files.h"

#include <sys/stat.h>

#include "common/read_text_file.h"

namespace {
// Two times are equal only when both the seconds and the nanoseconds match.
bool same_time(const std::timespec& a, const std::timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
}  // namespace

bool watched_file_changed(watched_file& file) {
  struct stat st {};
  // A failed stat, such as for a missing file, leaves `now` at its defaults: device 0, inode 0,
  // size -1 and zero times. A deletion therefore counts as one change, and a file that stays
  // missing counts as unchanged.
  const bool exists = stat(file.path.c_str(), &st) == 0;
  watched_file now;
  if (exists) {
    now.device = st.st_dev;
    now.inode = st.st_ino;
    now.size = std::int64_t(st.st_size);
    now.modified = st.st_mtim;
    now.changed = st.st_ctim;
  }
  const bool changed = now.device != file.device || now.inode != file.inode || now.size != file.size ||
                       !same_time(now.modified, file.modified) || !same_time(now.changed, file.changed);
  // The new state is stored whether or not it changed, so the next call compares against this
  // look.
  file.device = now.device;
  file.inode = now.inode;
  file.size = now.size;
  file.modified = now.modified;
  file.changed = now.changed;
  return changed;
}

bool watched_file_read(const watched_file& file, std::string& bytes, std::string& text, std::string& error) {
  if (!read_text_file_bytes(file.path, bytes, error)) return false;
  // `text` starts as a copy of the raw bytes and is converted in place.
  text = bytes;
  return read_text_file_bytes_to_text(file.path, text, error);
}

std::optional<std::string> watched_file_on_disk(const watched_file& file) {
  std::string bytes, error;
  // A read failure gives nothing, and its error text is dropped.
  if (!read_text_file_bytes(file.path, bytes, error)) return std::nullopt;
  return bytes;
}
