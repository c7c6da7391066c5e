// Text from outside (a file's bytes, an argument, a library's message) written so that it shows
// as one readable line in a message: line feeds and tabs as \n and \t, other control bytes and
// every byte that is not part of well-formed UTF-8 as \xNN; well-formed UTF-8 as it is.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence of two or more bytes at text[at] (no overlong
// form, no surrogate, nothing above U+10FFFF), or 0 when there is none.
inline std::size_t printable_text_utf8_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  const std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xf0 && lead <= 0xf4                                  ? 4
                                                                                             : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(k) & 0xc0) != 0x80) return 0;
  const unsigned char second = byte(1);
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90) ||
      (lead == 0xf4 && second >= 0x90))
    return 0;
  return length;
}

// Appends `text` to `out` as above; with quotes_too, quotes and backslashes also get a backslash.
inline void printable_text_append(std::string& out, std::string_view text, bool quotes_too = false) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      if (const std::size_t length = printable_text_utf8_at(text, i)) {
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (quotes_too && (c == '\'' || c == '\\')) {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
    ++i;
  }
}
