// Output files: temporary names, exclusive creation, rename into place or writing in place.
#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/cli_report.h"
#include "cli/interruption.h"

namespace {

// Bytes of OUT's name kept in the temporary name, so that it stays short whatever OUT's length.
constexpr std::size_t kNameBytesKept = 40;
constexpr int kRandomChars = 8;
constexpr int kCreateAttempts = 64;
// As the kernel's limit on symbolic links followed while resolving one name.
constexpr int kMaxLinkHops = 40;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An output name that leads, through symbolic links, into a process's descriptor folder on
// /proc (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N, or a link to any of them).
struct descriptor_name {
  std::string link;  // the entry in the descriptor folder
  bool own = false;  // in this process's folder: the descriptor is used itself
  int fd = -1;       // its number, -1 when the entry's name is not one
};

bool is_descriptor_folder(const std::string& folder) {
  struct statfs fs {};
  return statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC && name_of(folder) == "fd";
}

// Follows `path`'s symbolic links, one at a time, while none leads into a descriptor folder.
bool names_descriptor(std::string path, descriptor_name& out) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    char* resolved = realpath(folder_of(path).c_str(), nullptr);
    if (!resolved) return false;
    const std::string folder = resolved;
    std::free(resolved);
    const std::string name = name_of(path);
    if (is_descriptor_folder(folder)) {
      out.link = folder + "/" + name;
      out.own = folder.rfind("/proc/" + std::to_string(getpid()) + "/", 0) == 0;
      const bool number = !name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos;
      out.fd = number ? std::atoi(name.c_str()) : -1;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || length == ssize_t(sizeof target)) return false;  // not a link: an ordinary name
    const std::string next(target, std::size_t(length));
    path = next[0] == '/' ? next : folder + "/" + next;
  }
  return false;
}

// Whether the descriptor that `path` names can take the output.
bool check_descriptor(const std::string& path, const descriptor_name& d, std::string& error) {
  if (d.fd < 0) {
    error = cli_quoted(path) + " names no descriptor";
    return false;
  }
  const std::string what = cli_quoted(path) + " (descriptor " + std::to_string(d.fd) + ")";
  struct stat st {};
  if (d.own) {
    const int flags = fcntl(d.fd, F_GETFL);
    if (flags < 0 || fstat(d.fd, &st) != 0) {
      error = what + " is not open";
      return false;
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
      error = what + " is open for reading only";
      return false;
    }
  } else if (stat(d.link.c_str(), &st) != 0) {
    error = what + " is not open: " + std::strerror(errno);
    return false;
  }
  return true;
}

// Whether a rename over the existing name `path` is allowed in its folder, described by
// `folder_st`: in a sticky folder (mode 1777, as /tmp) only the owner of the file or of the
// folder may replace a file.
bool sticky_rule_allows(const std::string& path, const struct stat& folder_st) {
  struct stat st {};
  if (!(folder_st.st_mode & S_ISVTX) || lstat(path.c_str(), &st) != 0) return true;
  const uid_t user = geteuid();
  return user == 0 || st.st_uid == user || folder_st.st_uid == user;
}

// The first bytes of `name`, not cutting a UTF-8 sequence.
std::string leading_bytes(const std::string& name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  while (bytes > 0 && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) --bytes;
  return name.substr(0, bytes);
}

std::string random_chars() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[kRandomChars];
  if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
    // Without the kernel's generator the exclusive creation still refuses any existing name.
    for (int i = 0; i < kRandomChars; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + getpid() + errno);
  }
  std::string out;
  for (const unsigned char b : bytes) out += kAlphabet[b % (sizeof kAlphabet - 1)];
  return out;
}

// What becomes of a newly created file's name in the step that creates it.
enum class new_name { removed_on_interruption, unlinked_at_once };

// Creates a new file in `folder` named PREFIX + random characters + SUFFIX, exclusively and
// not through a link; on success `made` holds its name.
int create_exclusive(const std::string& folder, const std::string& prefix, const std::string& suffix, mode_t mode,
                     new_name then, std::string& made) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string name = folder + "/" + prefix + random_chars() + suffix;
    interruption_hold hold;
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (then == new_name::removed_on_interruption)
        interruption_track_file(name);
      else
        unlink(name.c_str());
      made = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Opens an existing name to write into it in place, without waiting: a FIFO that no program
// reads would hold the open for ever (it fails with ENXIO instead). Writes then wait as usual,
// for a reader to take the bytes. `st` describes what was opened.
int open_in_place(const std::string& name, struct stat& st) {
  const int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fstat(fd, &st) != 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int failure = errno;
    close(fd);
    errno = failure;
    return -1;
  }
  return fd;
}

void remove_temporary(output_file& out) {
  interruption_hold hold;
  unlink(out.temp.c_str());
  interruption_forget_file(out.temp);
  out.temp.clear();
}

}  // namespace

std::string output_error(const std::string& path, int error_number) {
  return "cannot write " + cli_quoted(path) + ": " + std::strerror(error_number);
}

bool output_check(const std::string& path, output_kind kind, std::string& error) {
  if (path.empty() || path.back() == '/') {
    error = cli_quoted(path) + " names a folder, not a file";
    return false;
  }
  if (descriptor_name d; names_descriptor(path, d)) return check_descriptor(path, d, error);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = cli_quoted(path) + " is a folder";
      return false;
    }
    if (kind == output_kind::regular_file && !S_ISREG(st.st_mode)) {
      error = cli_quoted(path) + " is not a regular file";
      return false;
    }
    if (!S_ISREG(st.st_mode)) return true;  // written in place: its folder does not matter
  }
  const std::string folder = folder_of(path);
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the folder " + cli_quoted(folder) + " does not exist";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write into the folder " + cli_quoted(folder) + ": " + std::strerror(errno);
    return false;
  }
  const long name_max = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max > 0 && name_of(path).size() > std::size_t(name_max)) {
    error = cli_quoted(path) + ": the file name is longer than " + std::to_string(name_max) + " bytes";
    return false;
  }
  if (!sticky_rule_allows(path, st)) {
    error = "cannot replace " + cli_quoted(path) +
            ": it belongs to another user, in a folder where only a file's owner may replace it";
    return false;
  }
  return true;
}

bool output_open(output_file& out, const std::string& path, std::string& error, output_kind kind) {
  out = output_file{};
  out.path = path;
  struct stat st {};
  if (descriptor_name d; names_descriptor(path, d)) {
    if (d.own)
      out.fd = d.fd < 0 ? -1 : fcntl(d.fd, F_DUPFD_CLOEXEC, 0);
    else
      out.fd = open_in_place(d.link, st);
    if (out.fd < 0) error = output_error(path, d.fd < 0 ? EBADF : errno);
    return out.fd >= 0;
  }
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = output_error(path, EISDIR);
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    if (kind == output_kind::regular_file) {
      error = cli_quoted(path) + " is not a regular file";
      return false;
    }
    const bool fifo = S_ISFIFO(st.st_mode);
    out.fd = open_in_place(path, st);
    if (out.fd < 0) {
      error = errno == ENXIO && fifo ? "cannot write " + cli_quoted(path) + ": no program is reading the FIFO"
                                     : output_error(path, errno);
      return false;
    }
    if (!S_ISREG(st.st_mode)) return true;
    // A regular file put there since the look before: replaced as any other.
    close(out.fd);
    out.fd = -1;
  }
  const std::string prefix = "." + leading_bytes(name_of(path), kNameBytesKept) + ".";
  out.fd = create_exclusive(folder_of(path), prefix, "", 0666, new_name::removed_on_interruption, out.temp);
  if (out.fd < 0) {
    error = output_error(path, errno);
    return false;
  }
  // The replaced file's permission bits; a new file has the usual ones (0666 less the umask).
  if (exists && fchmod(out.fd, st.st_mode & 07777) != 0) {
    error = output_error(path, errno);
    output_discard(out);
    return false;
  }
  return true;
}

int output_write_all(int fd, const void* data, std::size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n;
    bytes -= std::size_t(n);
  }
  return 0;
}

bool output_write(output_file& out, const void* data, std::size_t bytes, std::string& error) {
  const int failed = output_write_all(out.fd, data, bytes);
  if (failed) error = output_error(out.path, failed);
  return !failed;
}

bool output_commit(output_file& out, std::string& error, output_existing existing) {
  const bool in_place = out.temp.empty();
  int failed = in_place || fsync(out.fd) == 0 ? 0 : errno;
  if (close(out.fd) != 0 && !failed) failed = errno;
  out.fd = -1;
  if (!failed && !in_place) {
    interruption_hold hold;
    const unsigned flags = existing == output_existing::kept ? RENAME_NOREPLACE : 0;
    if (renameat2(AT_FDCWD, out.temp.c_str(), AT_FDCWD, out.path.c_str(), flags) == 0) {
      interruption_forget_file(out.temp);
      out.temp.clear();
    } else {
      failed = errno;
    }
  }
  if (failed) {
    error = output_error(out.path, failed);
    if (!in_place) remove_temporary(out);
    return false;
  }
  return true;
}

void output_discard(output_file& out) {
  if (out.fd >= 0) close(out.fd);
  out.fd = -1;
  if (!out.temp.empty()) remove_temporary(out);
}

int output_scratch_open(const std::string& folder, std::string& error) {
  std::string name;
  const int fd = create_exclusive(folder, ".introtool-", ".tmp", 0600, new_name::unlinked_at_once, name);
  if (fd < 0) error = "cannot create a temporary file in " + cli_quoted(folder) + ": " + std::strerror(errno);
  return fd;
}

std::string output_temporary_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

int output_copy_all(int from, int to) {
  char buffer[1 << 16];
  off_t at = 0;
  for (ssize_t n; (n = pread(from, buffer, sizeof buffer, at)) != 0; at += n) {
    if (n < 0 && errno == EINTR) {
      n = 0;
      continue;
    }
    if (n < 0) return errno;
    if (const int failed = output_write_all(to, buffer, std::size_t(n))) return failed;
  }
  return 0;
}

int output_log_open(const std::string& purpose, std::string& name, std::string& error) {
  const std::string folder = output_temporary_folder();
  const int fd =
      create_exclusive(folder, "introtool-" + purpose + "-", ".log", 0600, new_name::removed_on_interruption, name);
  if (fd < 0) error = "cannot create a log file in " + cli_quoted(folder) + ": " + std::strerror(errno);
  return fd;
}

void output_log_close(int fd, const std::string& name, bool keep) {
  close(fd);
  interruption_hold hold;
  if (!keep) unlink(name.c_str());
  interruption_forget_file(name);
}
