// The keyframe block as built keeps the figures the show is choreographed around: each track's
// place, key count, value range, interpolation types and end row, and the zoom and focus-dip
// keys. The block's size, the key totals per type and the shape every track must have (keys at
// least 2 rows apart, a final holding step) are checked where the block is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tracks/keytracks_data.h"

namespace {

// Read straight from the bytes, independently of the block's own accessors.
constexpr int kDeltas = 56, kTypes = 430, kValues = 617;
const auto& kBlock = tracks::keytracks_initial;

// The keys the block holds, from its size alone: 56 bytes of cursors, 5 bytes per key, 2 trailing.
const int kKeysInBlock = (int(kBlock.size()) - 56 - 2) / 5;

int u16(int off) { return kBlock[off] | kBlock[off + 1] << 8; }
int i16(int off) { return std::int16_t(u16(off)); }
int cursor(int track) { return u16(2 * track); }
int delta(int k) { return i16(kDeltas + 2 * k); }
int type(int k) { return kBlock[kTypes + k]; }
double value(int k) { return i16(kValues + 2 * k) / 256.0; }

constexpr int S = 1 << 0, L = 1 << 1, M = 1 << 2;  // step, linear, smooth used

struct track_figures {
  const char* name;
  int keys, first;
  double lowest, highest;
  int types;
  int last_row;
};

constexpr track_figures kTable[] = {
    {"cam#x", 5, 0, -0.51953125, 1.19140625, S | L, 1008},
    {"cam#y", 4, 5, -0.7890625, 1.1015625, S | L, 928},
    {"cam#yz", 6, 9, 0, 0.8984375, S | M, 928},
    {"cam#xz", 14, 15, -0.5, 0.5, S | M, 760},
    {"fracselect", 8, 29, 0, 2, S | L | M, 912},
    {"height", 12, 37, -2.3984375, 2.5, S | M, 928},
    {"zoom", 4, 49, -2, 108, S | L, 928},
    {"julia#cx", 7, 53, -0.03125, 0.26953125, S | L | M, 928},
    {"julia#cy", 4, 60, -0.78125, -0.6015625, S | M, 928},
    {"henge#shift", 7, 64, 0, 2, S | L | M, 848},
    {"henge#rot", 6, 71, 0.19921875, 0.69921875, S | M, 848},
    {"henge#height", 2, 77, -0.0390625, -0.0390625, S, 368},
    {"henge#color", 4, 79, 19.23046875, 27.69140625, S | M, 644},
    {"dof#depth", 20, 83, -2, 8, S | L | M, 1008},
    {"dof#blur", 5, 103, 1, 4, S | L, 1008},
    {"light#x", 3, 108, 0, 0, S | L, 144},
    {"light#y", 3, 111, -0.6796875, 0, S | L, 144},
    {"color#r", 11, 114, 0, 2.80078125, S | L, 928},
    {"color#g", 11, 125, 0.1015625, 1.80078125, S | L, 928},
    {"color#b", 11, 136, 0.6015625, 1.5, S | L, 928},
    {"color#mult", 16, 147, 0, 0.171875, S | L | M, 928},
    {"color#fade", 5, 163, 0, 3.87890625, S | M, 1008},
    {"kale#scale", 2, 168, 1.078125, 1.078125, S, 752},
    {"kale#rot", 4, 170, -0.140625, 0.3984375, S | M, 960},
    {"kale#height", 2, 174, 0.30078125, 0.30078125, S, 752},
    {"kale#color", 2, 176, 64, 64, S, 752},
    {"fog", 1, 178, 1.890625, 1.890625, S, 0},
    {"cam#xy", 8, 179, -1.0390625, 6.19921875, S | M, 928},
};

// Key index of the key of `track` that starts at `row`, or -1.
int key_starting_at(int track, int row) {
  const track_figures& f = kTable[track];
  for (int k = f.first, start = 0; k < f.first + f.keys; start += delta(k), ++k)
    if (start == row) return k;
  return -1;
}

TEST(KeytracksData, EveryTrackKeepsItsFigures) {
  for (int t = 0; t < 28; ++t) {
    const track_figures& f = kTable[t];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(tracks::kTracks[t].name, f.name);
    EXPECT_EQ(cursor(t), f.first);
    const int end = t + 1 < 28 ? kTable[t + 1].first : kKeysInBlock;
    EXPECT_EQ(end - f.first, f.keys);

    double lo = 1e9, hi = -1e9;
    int types = 0, start = 0;
    for (int k = f.first; k < end; ++k) {
      lo = std::min(lo, value(k));
      hi = std::max(hi, value(k));
      types |= 1 << type(k);
      if (k + 1 < end) start += delta(k);
    }
    EXPECT_EQ(lo, f.lowest);
    EXPECT_EQ(hi, f.highest);
    EXPECT_EQ(types, f.types);
    EXPECT_EQ(start, f.last_row) << "start row of the last key";
  }
  // The design's 187 keys fill the block exactly: no key lies beyond the last track's.
  EXPECT_EQ(kKeysInBlock, 187);
  EXPECT_EQ(int(kBlock.size()), 56 + 5 * kKeysInBlock + 2);
  EXPECT_EQ(kTable[27].first + kTable[27].keys, kKeysInBlock);
  EXPECT_EQ(i16(kValues + 2 * kKeysInBlock), 0) << "trailing value";
}

TEST(KeytracksData, ZoomKeys) {
  const int d[] = {32, 16, 880, 32767}, ty[] = {0, 0, 1, 0}, v[] = {-512, -512, -512, 27648};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(delta(49 + i), d[i]);
    EXPECT_EQ(type(49 + i), ty[i]);
    EXPECT_EQ(i16(kValues + 2 * (49 + i)), v[i]);
  }
}

TEST(KeytracksData, FocusDipsOnTheLongTones) {
  for (int row : {176, 416, 560, 752, 832}) {
    SCOPED_TRACE(row);
    const int k = key_starting_at(13, row);
    ASSERT_GE(k, 0);
    EXPECT_EQ(type(k), 2);
    EXPECT_EQ(value(k), 2.0);
    EXPECT_EQ(delta(k), 2);
    EXPECT_EQ(type(k + 1), 2);
    EXPECT_EQ(value(k + 1), -2.0);
    EXPECT_EQ(delta(k + 1), 14);
    EXPECT_EQ(value(k + 2), 2.0);
  }
  const int k = key_starting_at(13, 192);
  EXPECT_EQ(type(k), 0);
  EXPECT_EQ(delta(k), 224);
}

// What row 1008 gives: cam#x still on a step key holding 1.19140625; the other tracks that end
// there reach their last value through a linear or smooth key.
TEST(KeytracksData, KeyBeforeTheLastAtRow1008) {
  const int cam_x_before_last = kTable[0].first + kTable[0].keys - 2;
  EXPECT_EQ(type(cam_x_before_last), 0);
  EXPECT_EQ(value(cam_x_before_last), 1.19140625);
  for (int t : {13, 14, 21}) {
    SCOPED_TRACE(kTable[t].name);
    const int before_last = kTable[t].first + kTable[t].keys - 2;
    EXPECT_TRUE(type(before_last) == 1 || type(before_last) == 2);
  }
}

}  // namespace
