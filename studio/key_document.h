// The keys file as the studio keeps it: its text line by line, where each key and bookmark
// stands in it, and that text with another key state written in, every other line untouched.
//
//   key_document document;
//   if (!document.read(text, path, error)) ...   // the file's keys: document.keys()
//   std::string text = document.text_with(state); // what saving `state` writes
//   document.read(text, path, error);             // once it is saved: the new baseline
//
// In the text written: a changed key's line keeps its columns and its trailing comment, and so
// does a key moved in time (a key gone and one added with its value and curve, no key kept
// between them, in row order: the line takes the new row); a new
// key's line follows the line of its track's previous key (a line this session has read for
// that key comes back as it was); a removed key's line goes, comment and all. The same goes
// for bookmarks, which follow the previous bookmark's line (or come first). `text_with(keys())`
// is the text read, byte for byte.
#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "studio/key_state.h"

class key_document {
 public:
  // Parses `text` (naming it `file` in errors) and makes it the document; false with a one-line
  // error leaves the document as it was.
  bool read(std::string_view text, std::string_view file, std::string& error);
  // The keys and bookmarks of the text last read.
  const key_state& keys() const { return keys_; }
  // The tracks in the order of their first key line in the text last read: the grid's columns.
  const std::array<int, show::kKeyframeTracks>& columns() const { return columns_; }
  // The text last read, with `state` in place of its keys and bookmarks.
  std::string text_with(const key_state& state) const;

 private:
  // Where a key's words stand on its line.
  struct key_line {
    int line = 0;
    row_key key;
    std::size_t name_end = 0, row_at = 0, row_end = 0, value_at = 0, value_end = 0, curve_at = 0, curve_end = 0;
    std::size_t comment_at = std::string::npos;
  };
  std::vector<std::string> lines_;
  std::array<std::map<int, key_line>, show::kKeyframeTracks> key_lines_;  // by row
  std::map<int, int> bookmark_lines_;                                 // row -> line
  key_state keys_;
  std::array<int, show::kKeyframeTracks> columns_{};
  // Every key line and bookmark line read this session, by what it holds, so that an edit
  // undone brings its line back byte for byte.
  std::map<std::tuple<int, int, int, int>, std::string> seen_keys_;  // track, row, value, curve
  std::map<std::pair<int, std::string>, std::string> seen_bookmarks_;

  std::string key_text(int track, const row_key& key, const key_line* in_place, const key_line* like) const;
  // The track's keys of `state` that moved in time: new row -> the line read for them.
  std::map<int, const key_line*> moved_keys(int track, const key_state& state) const;
};
