// The keys file's parser: what good lines give, one case per error class with the line it
// names, values and bookmarks written as they read back, and the source tree's keys.txt packing
// into exactly the built-in block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/fnv1a.h"
#include "tests/tracks/keys_digest.h"
#include "tracks/keys_text.h"
#include "tracks/keytracks_data.h"

namespace {

using tracks::key_table;

// Every track but `skip` with one holding key at row 0, one line each.
std::string one_key_per_track(std::string_view skip = "") {
  std::string text;
  // Tracks go in kTrackNames order, each as a key at row 0 with value 0. Skipping zoom leaves
  // kKeyframeTracks - 1 lines, so a line appended after them is line kKeyframeTracks of the text.
  for (std::string_view name : tracks::kTrackNames)
    if (name != skip) text += std::string(name) + " 0 0 step\n";
  return text;
}

// Everything one parse_keys call hands back: its result, the table it filled and its error text.
struct parsed {
  bool ok;
  key_table keys;
  std::string error;
};
parsed parse(const std::string& text) {
  parsed p;
  // Every error message starts with the name given here, "k.txt", so the expected errors below
  // begin with it.
  p.ok = tracks::parse_keys(text, "k.txt", p.keys, p.error);
  return p;
}

// Returns a reference into `p`, so the parsed result must outlive its use.
const std::vector<tracks::key>& zoom_keys(const parsed& p) { return p.keys[std::size_t(tracks::track_index("zoom"))]; }

TEST(KeysText, GoodLines) {
  struct expected_key {
    // Delta is the row distance to the track's next key, type is the curve number (step 0, linear
    // 1, smooth 2, ramp 3), and value is in 1/256 steps.
    int delta, type, value;
  };
  struct good_case {
    const char* what;
    std::string lines;  // zoom's keys and whatever else, after the other tracks' keys
    // Empty marks the one case that must be refused rather than parsed.
    std::vector<expected_key> zoom;
  } cases[] = {
      {"one key holds", "zoom 0 -2 step\n", {{32767, 0, -512}}},
      {"rows give deltas; every curve", "zoom 0 1 linear\nzoom 10 2 smooth\nzoom 12 3 ramp\nzoom 1008 4 step\n",
       {{10, 1, 256}, {2, 2, 512}, {996, 3, 768}, {32767, 0, 1024}}},
      {"tabs, CRLF, blank lines and comments", "\n  # a comment\n\tzoom\t0\t0.5\tstep # held\r\n\r\n", {{32767, 0, 128}}},
      {"a '#' inside a word is part of it", "zoom 0 1 step#x\n", {}},
      {"rounded to the nearest 1/256, halves away from zero", "zoom 0 0.001953125 linear\nzoom 5 -0.001953125 step\n",
       {{5, 1, 1}, {32767, 0, -1}}},
      {"the ends of the stored range", "zoom 0 -128 linear\nzoom 1 127.99609375 step\n", {{1, 1, -32768}, {32767, 0, 32767}}},
      {"plain decimals in other spellings", "zoom 0 .5 linear\nzoom 2 -0. linear\nzoom 3 007 step\n",
       {{2, 1, 128}, {1, 1, 0}, {32767, 0, 1792}}},
      {"no newline at the end", "zoom 0 2 step", {{32767, 0, 512}}},
  };
  for (const good_case& c : cases) {
    SCOPED_TRACE(c.what);
    const parsed p = parse(one_key_per_track("zoom") + c.lines);
    if (c.zoom.empty()) {  // the case must fail on the curve word
      EXPECT_FALSE(p.ok);
      // The zoom line follows the kKeyframeTracks - 1 head lines, so the error names line
      // kKeyframeTracks.
      EXPECT_EQ(p.error, "k.txt:" + std::to_string(show::kKeyframeTracks) + ": curve 'step#x' is not step, linear, smooth or ramp");
      continue;
    }
    ASSERT_TRUE(p.ok) << p.error;
    // Checked before the loop indexes both vectors with the same i.
    ASSERT_EQ(zoom_keys(p).size(), c.zoom.size());
    for (std::size_t i = 0; i < c.zoom.size(); ++i) {
      EXPECT_EQ(zoom_keys(p)[i].delta, c.zoom[i].delta) << "key " << i;
      EXPECT_EQ(zoom_keys(p)[i].type, c.zoom[i].type) << "key " << i;
      EXPECT_EQ(zoom_keys(p)[i].value, c.zoom[i].value) << "key " << i;
    }
  }
}

TEST(KeysText, TracksMayInterleave) {
  // Fog's keys come before and after all the other tracks. Its row-0 key still gets delta 16, and
  // its second key's value is 2 × 256 = 512.
  const parsed p = parse("fog 0 1 linear\n" + one_key_per_track("fog") + "fog 16 2 step\n");
  ASSERT_TRUE(p.ok) << p.error;
  const auto& fog = p.keys[std::size_t(tracks::track_index("fog"))];
  ASSERT_EQ(fog.size(), 2u);
  EXPECT_EQ(fog[0].delta, 16);
  EXPECT_EQ(fog[1].value, 512);
}

TEST(KeysText, EachErrorNamesItsLine) {
  const std::string head = one_key_per_track("zoom");  // after the lines that show the fault
  struct bad_case {
    std::string text;
    const char* error;
  } cases[] = {
      {"zoom 0 1\n" + head, "k.txt:1: expected TRACK ROW VALUE CURVE, found 3 words"},
      {"zoom 0 1 step extra\n" + head, "k.txt:1: expected TRACK ROW VALUE CURVE, found 5 words"},
      {"zoom 0 1 step# no space before the '#'\n" + head, "k.txt:1: expected TRACK ROW VALUE CURVE, found 9 words"},
      {"\n# c\nzom 0 1 step\n" + head, "k.txt:3: unknown track 'zom'"},
      {"Zoom 0 1 step\n" + head, "k.txt:1: unknown track 'Zoom'"},
      {"zoom 1009 1 step\n" + head, "k.txt:1: row '1009' is not a whole number from 0 to 1008"},
      {"zoom -1 1 step\n" + head, "k.txt:1: row '-1' is not a whole number from 0 to 1008"},
      {"zoom 1.5 1 step\n" + head, "k.txt:1: row '1.5' is not a whole number from 0 to 1008"},
      {"zoom 00000 1 step\n" + head, "k.txt:1: row '00000' is not a whole number from 0 to 1008"},
      {"zoom 0 1e3 step\n" + head, "k.txt:1: value '1e3' is not a plain decimal"},
      {"zoom 0 +1 step\n" + head, "k.txt:1: value '+1' is not a plain decimal"},
      {"zoom 0 1.2.3 step\n" + head, "k.txt:1: value '1.2.3' is not a plain decimal"},
      {"zoom 0 - step\n" + head, "k.txt:1: value '-' is not a plain decimal"},
      {"zoom 0 nan step\n" + head, "k.txt:1: value 'nan' is not a plain decimal"},
      {"zoom 0 127.999 step\n" + head, "k.txt:1: value 127.999 is outside -128 to 127.99609375"},
      {"zoom 0 -128.002 step\n" + head, "k.txt:1: value -128.002 is outside -128 to 127.99609375"},
      // Checked as written, not after rounding to -128 or 127.99609375.
      {"zoom 0 -128.0019 step\n" + head, "k.txt:1: value -128.0019 is outside -128 to 127.99609375"},
      {"zoom 0 127.9961 step\n" + head, "k.txt:1: value 127.9961 is outside -128 to 127.99609375"},
      {"zoom 0 99999999999999999999999 step\n" + head, "k.txt:1: value 99999999999999999999999 is outside -128 to 127.99609375"},
      {"zoom 0 1 Step\n" + head, "k.txt:1: curve 'Step' is not step, linear, smooth or ramp"},
      {"zoom 4 1 step\n" + head, "k.txt:1: the first key of zoom must be at row 0"},
      {"zoom 0 1 linear\nzoom 8 1 linear\nzoom 8 1 step\n" + head, "k.txt:3: row 8 of zoom is not after its previous key's row 8"},
      {"zoom 0 1 linear\nzoom 8 1 linear\nzoom 7 1 step\n" + head, "k.txt:3: row 7 of zoom is not after its previous key's row 8"},
      {"zoom 0 1 linear\nzoom 8 1 ramp\n# end\n" + head, "k.txt:2: the last key of zoom must be a step: it holds to the end"},
      {head, "k.txt: track zoom has no keys"},
      {"", "k.txt: track cam#x has no keys"},
  };
  for (const bad_case& c : cases) {
    // The expected error doubles as the case's name in failure output.
    SCOPED_TRACE(c.error);
    const parsed p = parse(c.text);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
}

// Values are written as the shortest plain decimal that reads back to the same step.
TEST(KeysText, ValuesWrittenShortest) {
  const struct {
    int steps;
    const char* text;
  } cases[] = {{0, "0"}, {128, "0.5"}, {-1, "-0.004"}, {40, "0.156"}, {4, "0.016"}, {32767, "127.996"},
               {-32768, "-128"}, {656, "2.562"}, {3, "0.01"}};
  for (const auto& c : cases) EXPECT_EQ(tracks::key_value_text(c.steps), c.text) << c.steps;
  // key_value_steps returns an empty string on success. ASSERT stops at the first of the 65536
  // values that fails, instead of reporting each one.
  for (int steps = tracks::kLowestValue; steps <= tracks::kHighestValue; ++steps) {  // every value reads back
    int back = 0;
    ASSERT_EQ(tracks::key_value_steps(tracks::key_value_text(steps), back), "") << steps;
    ASSERT_EQ(back, steps);
  }
  int steps = 0;
  EXPECT_EQ(tracks::key_value_steps("1e3", steps), "'1e3' is not a plain decimal");
  // These are parse_keys' messages without its "k.txt:1: value " prefix.
  EXPECT_EQ(tracks::key_value_steps("128", steps), "128 is outside -128 to 127.99609375");
}

// Bookmark lines read and written; any other line, `#@` ones included, is no bookmark, and to
// the parser every bookmark is a comment.
TEST(KeysText, Bookmarks) {
  const struct {
    const char* line;
    bool is_bookmark;
    int row;
    const char* text;
  } cases[] = {
      {"#@ 16 the beat", true, 16, "the beat"},
      {"#@ 0", true, 0, ""},
      {"#@1008 end  ", true, 1008, "end"},
      {"#@\t4\t a mark \r", true, 4, "a mark"},
      {"#@ 0012 leading zeros", true, 12, "leading zeros"},
      {"#@ 1009 past the end", false, 0, ""},
      {"#@ 12345", false, 0, ""},
      {"#@ 12a", false, 0, ""},
      {"#@ -1", false, 0, ""},
      {"#@", false, 0, ""},
      {"#@ text without a row", false, 0, ""},
      {" #@ 4 not at the line's start", false, 0, ""},
      {"# 4 a plain comment", false, 0, ""},
  };
  for (const auto& c : cases) {
    // The -1 and "unchanged" values make any write visible. A refused line only has its return
    // value checked.
    int row = -1;
    std::string text = "unchanged";
    EXPECT_EQ(tracks::parse_bookmark(c.line, row, text), c.is_bookmark) << c.line;
    if (!c.is_bookmark) continue;
    EXPECT_EQ(row, c.row) << c.line;
    EXPECT_EQ(text, c.text) << c.line;
    int back_row = -1;
    std::string back_text;
    // Writing the parsed row and text and reading them back must give both again.
    ASSERT_TRUE(tracks::parse_bookmark(tracks::bookmark_line(row, text), back_row, back_text)) << c.line;
    EXPECT_EQ(back_row, row);
    EXPECT_EQ(back_text, text);
    // Added to a complete file, the bookmark must not disturb parsing, whatever it holds.
    EXPECT_TRUE(parse(one_key_per_track() + c.line + "\n").ok) << c.line;
  }
  EXPECT_EQ(tracks::bookmark_line(16, "the beat"), "#@ 16 the beat");
  // An empty text leaves no trailing space after the row.
  EXPECT_EQ(tracks::bookmark_line(9, ""), "#@ 9");
}

TEST(KeysText, FilesThatCannotBeRead) {
  key_table keys;
  std::string error;
  EXPECT_FALSE(tracks::read_keys_file("/nonexistent/keys.txt", keys, error));
  // The reason after "cannot read PATH: " is the system's text for the failure.
  EXPECT_EQ(error, "cannot read /nonexistent/keys.txt: No such file or directory");
  EXPECT_FALSE(tracks::read_keys_file("/", keys, error));
  // rfind from position 0 is a prefix test. The reason for a folder is not pinned.
  EXPECT_EQ(error.rfind("cannot read /: ", 0), 0u) << error;  // a folder is not a keys file
}

// Packing puts each track's cursor at its first key and the keys in track order, whatever the
// order of the lines.
TEST(KeysText, PackingOrdersKeysByTrack) {
  const parsed p = parse("fog 0 1 linear\n" + one_key_per_track("fog") + "fog 16 2 step\n");
  ASSERT_TRUE(p.ok) << p.error;
  const std::vector<std::uint8_t> block = tracks::pack_keys(p.keys);
  // 29 keys: one for each track plus fog's second.
  ASSERT_EQ(block.size(), std::size_t(tracks::block_bytes(29)));
  const int fog = tracks::track_index("fog");
  // Track t's cursor is the u16 at byte 2t, the index of its first key. Each earlier track has one
  // key, so fog starts at index fog, and the next track starts two keys later.
  EXPECT_EQ(tracks::load_u16(&block[2 * std::size_t(fog)]), fog);
  EXPECT_EQ(tracks::load_u16(&block[2 * std::size_t(fog + 1)]), fog + 2);
  // Deltas, then types (one byte per key), then values (two bytes per key) follow the cursors,
  // each indexed by key.
  EXPECT_EQ(tracks::load_i16(&block[std::size_t(tracks::kDeltasOffset + 2 * fog)]), 16);
  EXPECT_EQ(block[std::size_t(tracks::types_offset(29) + fog)], tracks::kLinear);
  // Key fog + 1 is fog's second key, and its value is 2 × 256 = 512.
  EXPECT_EQ(tracks::load_i16(&block[std::size_t(tracks::values_offset(29) + 2 * (fog + 1))]), 512);
  // The values array ends with one extra value, read at key index 29, which is 0.
  EXPECT_EQ(tracks::load_i16(&block[std::size_t(tracks::values_offset(29) + 2 * 29)]), 0) << "trailing value";
}

// The source tree's keys.txt, read at run time, packs into the block built into the show, and
// that block is the one its golden digest pins.
TEST(KeysText, KeysFileGivesTheBuiltInBlock) {
  key_table keys;
  std::string error;
  // KEYS_TXT, the source tree's keys file, is given as a path macro outside this code.
  ASSERT_TRUE(tracks::read_keys_file(KEYS_TXT, keys, error)) << error;
  const std::vector<std::uint8_t> block = tracks::pack_keys(keys);
  EXPECT_TRUE(std::ranges::equal(block, tracks::keytracks_initial));
  // The digest covers the built-in block rather than the freshly packed one. A mismatch in content
  // and a stale digest therefore fail separately.
  const std::uint64_t digest = fnv1a(std::as_bytes(std::span(tracks::keytracks_initial)));
  EXPECT_EQ(digest, keys_test::kBlockDigest);
  // The printed line is written in the form that replaces the one in keys_digest.h.
  if (digest != keys_test::kBlockDigest)
    std::printf("new digests for tests/tracks/keys_digest.h:\n"
                "inline constexpr std::uint64_t kBlockDigest = 0x%016llxull;  // the keyframe block\n",
                static_cast<unsigned long long>(digest));
}

}  // namespace
