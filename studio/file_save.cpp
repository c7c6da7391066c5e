// Saving a file the studio edits only over what the author has seen, and the unsaved copy
// under a name of its own.
#include "studio/file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cli/cli_report.h"
#include "cli/output_file.h"

namespace {

// The numbered names tried after PATH.unsaved, before giving up.
constexpr int kUnsavedNumbers = 999;

}  // namespace

save_result watched_file_save(watched_file& file, const std::string& text, std::string& error) {
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::canonical(file.path, ignored);
  output_file out;
  if (!output_open(out, target.empty() ? file.path : target.string(), error, output_kind::regular_file))
    return save_result::failed;
  if (!output_write(out, text.data(), text.size(), error)) {
    output_discard(out);
    return save_result::failed;
  }
  // On disk before the comparison, so that only the rename follows it.
  if (fsync(out.fd) != 0) {
    error = output_error(file.path, errno);
    output_discard(out);
    return save_result::failed;
  }
  if (std::optional<std::string> now = watched_file_on_disk(file); now != file.known) {
    output_discard(out);
    file.known = std::move(now);
    return save_result::changed_on_disk;
  }
  if (!output_commit(out, error)) return save_result::failed;
  file.known = text;
  watched_file_changed(file);
  return save_result::saved;
}

bool unsaved_copy_write(const std::string& path, const std::string& text, std::string& written, std::string& error) {
  const std::string first = path + ".unsaved";
  for (int number = 0; number <= kUnsavedNumbers; ++number) {
    const std::string name = number == 0 ? first : first + "." + std::to_string(number);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = output_error(name, errno);
      return false;
    }
    int failed = output_write_all(fd, text.data(), text.size());
    if (!failed && fsync(fd) != 0) failed = errno;
    if (close(fd) != 0 && !failed) failed = errno;
    if (failed) {
      unlink(name.c_str());
      error = output_error(name, failed);
      return false;
    }
    written = name;
    return true;
  }
  error = "cannot write " + cli_quoted(first) + ": that name and " + std::to_string(kUnsavedNumbers) +
          " numbered ones after it are taken";
  return false;
}
