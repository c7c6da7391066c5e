// The built-in arrangement against the arrangement's table: order lists, pattern ownership and
// numbering, the telling patterns, the notes of each track and the rows where notes start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "tests/song/patch_view.h"

namespace {

using song_test::note_code;

// The order lists of the arrangement's table, one character per order position: '.' is
// pattern 0, 1-9 patterns 1-9, a-s patterns 10-28.
const char* const kOrderLists[14] = {
    "...12121212121212341212121212125212121212341212123412121212....",  // 0
    "...6767676867676767676797676767676867676767976767676767676.....",  // 1
    "....a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a....",  // 2
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb....",  // 3
    "...................cccccccccccccccc................ccccccc.....",  // 4
    "...........d..............d........d...........d....d..........",  // 5
    "......e...e...e...e...e...e...e...e...e...e...e...e...e...e....",  // 6
    "...................fg.hfg.h................fg.hfg.h............",  // 7
    "...i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.i.....",  // 8
    "...........................jkl.jkl.jkl.jkl.....................",  // 9
    "...mmmmmmmmmmmmmmmm................mmmmmmmmmmmmmmmm............",  // 10
    ".........n.............................n.......................",  // 11
    "..o..........p...........qr.........p.....o....................",  // 12
    ".................s...........................s.................",  // 13
};

int pattern_of(char c) { return c == '.' ? 0 : c <= '9' ? c - '0' : c - 'a' + 10; }

TEST(Arrangement, OrderLists) {
  for (int t = 0; t < 14; ++t)
    for (int p = 0; p < 63; ++p)
      EXPECT_EQ(vx_tracks[63 * t + p], pattern_of(kOrderLists[t][p])) << "track " << t << " position " << p;
}

// Pattern 0 is the shared silence; every other pattern belongs to one track, numbered track by
// track and in order of first use.
TEST(Arrangement, PatternOwnershipAndNumbering) {
  for (int r = 0; r < 16; ++r) EXPECT_EQ(vx_patterns[r], 0);
  std::array<int, 29> owner;
  owner.fill(-1);
  int next = 1;
  for (int t = 0; t < 14; ++t)
    for (int p = 0; p < 63; ++p) {
      const int k = vx_tracks[63 * t + p];
      if (k == 0) continue;
      if (owner[k] == -1) {
        EXPECT_EQ(k, next) << "track " << t << " position " << p;
        owner[k] = t;
        ++next;
      }
      EXPECT_EQ(owner[k], t) << "pattern " << k;
    }
  EXPECT_EQ(next, 29);
}

TEST(Arrangement, TellingPatterns) {
  struct Telling {
    int pattern;
    std::array<int, 16> codes;
  };
  const Telling kTelling[] = {
      {1, {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 1}},
      {12, {40, 0, 64, 0, 40, 0, 64, 0, 40, 0, 64, 0, 40, 0, 64, 0}},
      {13, {0, 0, 0, 0, 40, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      {22, {40, 0, 64, 0, 52, 0, 76, 0, 64, 0, 40, 0, 76, 0, 52, 0}},
      {26, {64, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {27, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
  };
  for (const Telling& t : kTelling)
    for (int r = 0; r < 16; ++r) EXPECT_EQ(vx_patterns[16 * t.pattern + r], t.codes[r]) << "pattern " << t.pattern;
  EXPECT_EQ(vx_patterns[16 * 2], 0);  // pattern 2 releases pattern 1's held note
}

// Per track, as the arrangement's table gives them: the note codes it plays and the notes it
// starts; and in every track a hold only ever continues a note (never follows a release or
// opens the song). The pattern bytes hold 320 releases, 58 holds and 86 note starts.
TEST(Arrangement, TracksPlayTheirNotes) {
  struct track_notes {
    std::set<int> codes;
    int notes;
  };
  const track_notes kTracks[14] = {
      {{40}, 89},     {{40}, 61},      {{40, 52}, 196},         {{52}, 228},
      {{40, 64}, 184}, {{40}, 5},       {{52}, 28},              {{100, 101, 103, 105, 107, 108}, 56},
      {{52}, 56},     {{38, 40, 41, 43}, 68}, {{40, 52, 64, 76}, 256}, {{40}, 2},
      {{64}, 5},      {{40}, 2},
  };
  int total = 0;
  for (int t = 0; t < 14; ++t) {
    std::set<int> codes;
    int notes = 0;
    bool sounding = false;
    for (int row = 0; row < 1008; ++row) {
      const int c = note_code(t, row);
      if (c == 1) {
        EXPECT_TRUE(sounding) << "track " << t << " holds nothing at row " << row;
      }
      if (c >= 2) ++notes, codes.insert(c);
      if (c != 1) sounding = c >= 2;
    }
    EXPECT_EQ(codes, kTracks[t].codes) << "track " << t;
    EXPECT_EQ(notes, kTracks[t].notes) << "track " << t;
    total += notes;
  }
  EXPECT_EQ(total, 1236);
  EXPECT_EQ(std::count(vx_patterns.begin(), vx_patterns.end(), 0), 320);
  EXPECT_EQ(std::count(vx_patterns.begin(), vx_patterns.end(), 1), 58);
  EXPECT_EQ(std::count_if(vx_patterns.begin(), vx_patterns.end(), [](int c) { return c >= 2; }), 86);
}

TEST(Arrangement, FirstAndLastNotes) {
  auto first_note = [](int t) {
    for (int row = 0; row < 1008; ++row)
      if (note_code(t, row) >= 2) return row;
    return -1;
  };
  // The first sound is track 12 alone at row 32; the sync instruments start at their rows.
  for (int t = 0; t < 14; ++t)
    if (t != 12) {
      EXPECT_GT(first_note(t), 32) << "track " << t;
    }
  EXPECT_EQ(first_note(12), 32);
  EXPECT_EQ(first_note(1), 56);
  EXPECT_EQ(first_note(6), 96);
  EXPECT_EQ(first_note(13), 279);
  EXPECT_EQ(first_note(9), 432);
  // The last note starts at row 943 on track 2 alone; the last 64 rows only release.
  for (int t = 0; t < 14; ++t)
    for (int row = 943; row < 1008; ++row)
      if (note_code(t, row) >= 2) {
        EXPECT_TRUE(t == 2 && row == 943) << "track " << t << " row " << row;
      }
  for (int t = 0; t < 14; ++t)
    for (int row = 944; row < 1008; ++row) EXPECT_EQ(note_code(t, row), 0);
  EXPECT_GE(note_code(2, 943), 2);
}

}  // namespace
