// The keyframe block as built from tracks/keys.txt, held to what every choreography must
// satisfy, whatever its figures: each track in its slot has keys, the block holds exactly its
// keys, each key starts on a row of the song, and each track ends on a holding step. The
// figures themselves are the author's; the golden frame digests pin the picture they give.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tracks/keytracks_data.h"

namespace {

// Read straight from the bytes, independently of the block's own accessors.
const auto& kBlock = tracks::keytracks_initial;
constexpr int kCursorBytes = 2 * show::kKeyframeTracks;
constexpr int kBytesPerKey = 5;  // delta (2), type (1), value (2)

// The keys the block holds, from its size alone: the cursors, the keys, a trailing value.
const int kKeysInBlock = (int(kBlock.size()) - kCursorBytes - 2) / kBytesPerKey;

int u16(int off) { return kBlock[std::size_t(off)] | kBlock[std::size_t(off) + 1] << 8; }
int i16(int off) { return std::int16_t(u16(off)); }
int cursor(int track) { return u16(2 * track); }
int delta(int k) { return i16(kCursorBytes + 2 * k); }
int type(int k) { return kBlock[std::size_t(kCursorBytes + 2 * kKeysInBlock + k)]; }
int values_at() { return kCursorBytes + 3 * kKeysInBlock; }
int end_of(int track) { return track + 1 < show::kKeyframeTracks ? cursor(track + 1) : kKeysInBlock; }

TEST(KeytracksData, TheBlockHoldsExactlyItsKeys) {
  EXPECT_EQ(int(kBlock.size()), kCursorBytes + kBytesPerKey * kKeysInBlock + 2);
  EXPECT_EQ(kKeysInBlock, tracks::kKeyCount);
  EXPECT_EQ(cursor(0), 0) << "the first track's keys come first";
  EXPECT_EQ(i16(values_at() + 2 * kKeysInBlock), 0) << "trailing value";
}

TEST(KeytracksData, EveryTrackHasKeysOnTheSongsRowsAndEndsOnAHoldingStep) {
  for (int t = 0; t < show::kKeyframeTracks; ++t) {
    SCOPED_TRACE(std::string(tracks::kTrackNames[std::size_t(t)]));
    EXPECT_EQ(tracks::kBuiltinTracks[std::size_t(t)].name, tracks::kTrackNames[std::size_t(t)]);
    const int first = cursor(t), end = end_of(t);
    ASSERT_LT(first, end) << "no keys";
    int start = 0;
    for (int k = first; k + 1 < end; ++k) {
      EXPECT_GT(delta(k), 0) << "key " << k - first;
      EXPECT_LE(type(k), int(tracks::kRamp)) << "key " << k - first;
      start += delta(k);
    }
    EXPECT_LE(start, show::kRows) << "the last key starts after the song";
    EXPECT_EQ(type(end - 1), int(tracks::kStep)) << "last key";
    EXPECT_EQ(delta(end - 1), tracks::kHoldRows) << "last key";
  }
}

}  // namespace
