// Reads a whole file into a string, with a one-line error naming the file when it cannot.
#pragma once
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

inline bool read_text_file(const std::string& path, std::string& text, std::string& error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  text.clear();
  char chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
  const bool failed = std::ferror(in);
  const int failure = errno;
  std::fclose(in);
  if (failed) error = "cannot read " + path + ": " + std::strerror(failure);
  return !failed;
}
