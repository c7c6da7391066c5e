// Reads an author's text file (keys, shader, song) whole, with the limits every such input
// shares: a regular file only (a FIFO or a device could block or never end), at most
// kMaxTextFileBytes, no NUL byte; a UTF-8 byte order mark at the start is dropped and CRLF line
// ends become LF, so a file saved by a Windows editor reads the same. Errors are one line naming
// the file.
#pragma once
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// The largest text file read, far above any keys file, shader or song written by hand.
inline constexpr std::size_t kMaxTextFileMiB = 4;
inline constexpr std::size_t kMaxTextFileBytes = kMaxTextFileMiB << 20;

inline bool read_text_file(const std::string& path, std::string& text, std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = "cannot read " + path + ": " + why;
    return false;
  };
  std::error_code status_error;
  const std::filesystem::file_status status = std::filesystem::status(path, status_error);
  if (status_error) return fail(status_error.message());
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return fail(std::strerror(errno));
  text.clear();
  char chunk[65536];
  std::size_t got = 0;
  while (text.size() <= kMaxTextFileBytes && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
    text.append(chunk, got);
  const bool failed = std::ferror(in);
  const int failure = errno;
  std::fclose(in);
  if (failed) return fail(std::strerror(failure));
  if (text.size() > kMaxTextFileBytes)
    return fail("larger than " + std::to_string(kMaxTextFileMiB) + " MiB, the limit for a text file");
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    const auto line = std::count(text.begin(), text.begin() + std::ptrdiff_t(nul), '\n') + 1;
    error = path + ":" + std::to_string(line) + ": a NUL byte, which a text file may not hold";
    return false;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) text[kept++] = text[i];
  text.resize(kept);
  return true;
}
