// Reads an author's text file (keys, shader, song) whole, with the limits every such input
// shares: a regular file only (a FIFO or a device could block or never end), at most
// kMaxTextFileBytes, no NUL byte; a UTF-8 byte order mark at the start is dropped and CRLF line
// ends become LF, so a file saved by a Windows editor reads the same. Errors are one line naming
// the file.
//
// The file is opened without waiting (O_NONBLOCK: a FIFO with no writer would hold the open
// for ever) and what was opened is checked with fstat, so that a name switched between the check
// and the open (a symbolic link flipped to a FIFO) is refused, never waited on.
//
//   read_text_file(path, text, error);                  the whole file as text
//   read_text_file_bytes(path, bytes, error);           the same file's bytes as they are on disk,
//   read_text_file_bytes_to_text(path, bytes, error);   then as text
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

// The largest text file read, far above any keys file, shader or song written by hand.
inline constexpr std::size_t kMaxTextFileMiB = 4;
inline constexpr std::size_t kMaxTextFileBytes = kMaxTextFileMiB << 20;

#ifdef _WIN32
inline constexpr int kTextFileOpenFlags = O_RDONLY | O_BINARY;  // no FIFO there to wait on
#else
inline constexpr int kTextFileOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

// Opens `path` (through symbolic links) for reading without waiting, and returns the
// descriptor when it is a regular file; otherwise -1 with `error` ("cannot read PATH: WHY") and
// errno set (ENOENT when nothing is there).
inline int read_text_file_open(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), kTextFileOpenFlags);
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  const int failure = fd < 0 ? errno : EINVAL;
  error = "cannot read " + path + ": " + (fd < 0 ? std::strerror(failure) : "not a regular file");
  if (fd >= 0) close(fd);
  errno = failure;
  return -1;
}

// The whole regular file at `path`, at most kMaxTextFileBytes, as it is on disk.
inline bool read_text_file_bytes(const std::string& path, std::string& bytes, std::string& error) {
  const int fd = read_text_file_open(path, error);
  if (fd < 0) return false;
  bytes.clear();
  char chunk[65536];
  ssize_t got = 0;
  while (bytes.size() <= kMaxTextFileBytes && (got = read(fd, chunk, sizeof chunk)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.append(chunk, std::size_t(got));
  }
  const int failure = errno;
  close(fd);
  if (got < 0) {
    error = "cannot read " + path + ": " + std::strerror(failure);
    return false;
  }
  if (bytes.size() > kMaxTextFileBytes) {
    error = "cannot read " + path + ": larger than " + std::to_string(kMaxTextFileMiB) + " MiB, the limit for a text file";
    return false;
  }
  return true;
}

// A file's bytes read as text, in place: refused with a NUL byte; the byte order mark
// dropped, CRLF read as LF.
inline bool read_text_file_bytes_to_text(const std::string& path, std::string& bytes, std::string& error) {
  if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) {
    const auto line = std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(nul), '\n') + 1;
    error = path + ":" + std::to_string(line) + ": a NUL byte, which a text file may not hold";
    return false;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) bytes[kept++] = bytes[i];
  bytes.resize(kept);
  return true;
}

inline bool read_text_file(const std::string& path, std::string& text, std::string& error) {
  return read_text_file_bytes(path, text, error) && read_text_file_bytes_to_text(path, text, error);
}
