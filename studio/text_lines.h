// A text file's lines as the keys file's and the song file's parsers count them, for the
// documents that keep those files line by line (key_document, song_document).
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

inline bool text_is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Split at each '\n', the piece after the last one included (empty when the text ends with a
// newline).
inline std::vector<std::string> text_lines_of(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}
