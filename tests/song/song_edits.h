// Songs for the tests that edit one and render it again: a song file's text, parsed, and the
// same text with one edit.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/read_text_file.h"
#include "synth/song_text.h"

namespace song_test {

inline std::string song_file_text(const char* path) {
  std::string text, error;
  EXPECT_TRUE(read_text_file(path, text, error)) << error;
  return text;
}

inline song_text::song_file parsed(const std::string& text) {
  song_text::song_file s;
  std::string error;
  EXPECT_TRUE(song_text::parse_song(text, "song.txt", s, error)) << error;
  return s;
}

// `from` replaced by `to` at its first place after `after`.
inline std::string edited(std::string text, const char* after, const char* from, const char* to) {
  const std::size_t at = text.find(from, text.find(after));
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, std::strlen(from), to);
}

// The song `text` (the fixture's) with its hats' note sent into the frequency of their filter,
// as the built-in song's hats do: a note code far above the song's makes that filter unstable.
inline std::string swept_hats(std::string text) {
  text = edited(text, "instrument 2 hats", "  send amount=32 to=amp.attack consume\n",
                "  send amount=32 to=amp.attack\n  send amount=80 to=sweep.frequency consume\n");
  return edited(text, "instrument 2 hats", "  filter frequency=104", "  sweep: filter frequency=104");
}

}  // namespace song_test
