// The built-in arrangement against its figures: order lists, pattern ownership and numbering,
// the telling patterns, code counts, notes per track and the rows where notes start.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

#include "tests/song/patch_view.h"

namespace {

using song_test::note_code;

// The pattern each track plays at order position p, as the order-list table states it.
const std::function<int(int)> kOrder[14] = {
    [](int p) {
      if (p < 3 || p > 58) return 0;
      if (p == 17 || p == 41 || p == 49) return 3;
      if (p == 18 || p == 42 || p == 50) return 4;
      if (p == 31) return 5;
      return p % 2 ? 1 : 2;
    },
    [](int p) {
      if (p < 3 || p > 57) return 0;
      if (p == 10 || p == 34) return 8;
      if (p == 23 || p == 43) return 9;
      return p % 2 ? 6 : 7;
    },
    [](int p) { return p >= 4 && p <= 58 && p % 2 == 0 ? 10 : 0; },
    [](int p) { return p >= 2 && p <= 58 ? 11 : 0; },
    [](int p) { return (p >= 19 && p <= 34) || (p >= 51 && p <= 57) ? 12 : 0; },
    [](int p) { return p == 11 || p == 26 || p == 35 || p == 47 || p == 52 ? 13 : 0; },
    [](int p) { return p >= 6 && p <= 58 && (p - 6) % 4 == 0 ? 14 : 0; },
    [](int p) {
      const int phrase[8] = {15, 16, 0, 17, 15, 16, 0, 17};
      if (p >= 19 && p <= 26) return phrase[p - 19];
      if (p >= 43 && p <= 50) return phrase[p - 43];
      return 0;
    },
    [](int p) { return p >= 3 && p <= 57 && p % 2 ? 18 : 0; },
    [](int p) {
      for (int start : {27, 31, 35, 39})
        if (p >= start && p < start + 3) return 19 + p - start;
      return 0;
    },
    [](int p) { return (p >= 3 && p <= 18) || (p >= 35 && p <= 50) ? 22 : 0; },
    [](int p) { return p == 9 || p == 39 ? 23 : 0; },
    [](int p) {
      if (p == 2 || p == 42) return 24;
      if (p == 13 || p == 36) return 25;
      return p == 25 ? 26 : p == 26 ? 27 : 0;
    },
    [](int p) { return p == 17 || p == 45 ? 28 : 0; },
};

TEST(Arrangement, OrderLists) {
  for (int t = 0; t < 14; ++t)
    for (int p = 0; p < 63; ++p) EXPECT_EQ(vx_tracks[63 * t + p], kOrder[t](p)) << "track " << t << " position " << p;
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

TEST(Arrangement, CodeCounts) {
  int release = 0, hold = 0, start = 0;
  std::set<int> codes;
  for (std::uint8_t c : vx_patterns) {
    if (c == 0) ++release;
    else if (c == 1) ++hold;
    else ++start, codes.insert(c);
  }
  EXPECT_EQ(release, 320);
  EXPECT_EQ(hold, 58);
  EXPECT_EQ(start, 86);
  EXPECT_EQ(codes, (std::set<int>{38, 40, 41, 43, 52, 64, 76, 100, 101, 103, 105, 107, 108}));
}

// Per track: the codes it plays, the notes it starts and the row of its first note.
TEST(Arrangement, NotesPerTrack) {
  struct TrackFigures {
    std::set<int> codes;
    int notes;
  };
  const TrackFigures kTracks[14] = {
      {{40}, 89},
      {{40}, 61},
      {{40, 52}, 196},
      {{52}, 228},
      {{40, 64}, 184},
      {{40}, 5},
      {{52}, 28},
      {{100, 101, 103, 105, 107, 108}, 56},
      {{52}, 56},
      {{38, 40, 41, 43}, 68},
      {{40, 52, 64, 76}, 256},
      {{40}, 2},
      {{64}, 5},
      {{40}, 2},
  };
  int total = 0;
  for (int t = 0; t < 14; ++t) {
    std::set<int> codes;
    int notes = 0;
    for (int row = 0; row < 1008; ++row)
      if (const int c = note_code(t, row); c >= 2) ++notes, codes.insert(c);
    EXPECT_EQ(codes, kTracks[t].codes) << "track " << t;
    EXPECT_EQ(notes, kTracks[t].notes) << "track " << t;
    total += notes;
  }
  EXPECT_EQ(total, 1236);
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
