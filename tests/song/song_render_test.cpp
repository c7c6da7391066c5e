// The built-in song rendered once, as the show renders it, and checked as a whole by properties
// that any well-formed song keeps: finite samples, exact silence before the first note, a peak
// within full scale, sync fields that stay zero until their instrument's first note; and a digest of the sound and the sync buffer that
// catches any unintended change of the synthesizer or the song data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "common/show_constants.h"
#include "synth/render.h"
#include "synth/soundbuf.h"
#include "tests/song/patch_view.h"
#include "tests/song/song_digest.h"
#include "tracks/syncbuf.h"

namespace {

class SongRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vx::render_song(); }
  static std::span<const float> sound() { return {soundbuf, show::kSongFrames * 2}; }
  static std::span<const float> sync() { return {syncbuf, std::size(syncbuf)}; }
};

TEST_F(SongRender, EverySampleIsFinite) {
  std::size_t bad = 0;
  for (const float v : sound()) bad += !std::isfinite(v);
  for (const float v : sync()) bad += !std::isfinite(v);
  EXPECT_EQ(bad, 0u);
}

// Every instrument sounds through an envelope that a note opens, so the song is silent to the
// bit until the row of its first note, and sounds in that row.
TEST_F(SongRender, SilentUntilTheFirstNote) {
  int first_row = show::kRows;
  for (int t = 0; t < show::kMusicTracks; ++t)
    if (const int row = song_test::first_note_row(t); row >= 0) first_row = std::min(first_row, row);
  ASSERT_LT(first_row, show::kRows) << "the song has no note";
  const std::size_t first = std::size_t(first_row) * show::kFramesPerRow * 2;
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < first; ++i) nonzero += sound()[i] != 0.0f;
  EXPECT_EQ(nonzero, 0u) << "before row " << first_row;
  bool sounds = false;
  for (std::size_t i = first; i < first + show::kFramesPerRow * 2; ++i) sounds |= sound()[i] != 0.0f;
  EXPECT_TRUE(sounds) << "row " << first_row << " should hold the first sound";
}

// The renderer does not clip, so the song itself must stay within full scale.
TEST_F(SongRender, PeakWithinFullScale) {
  float peak = 0.0f;
  std::size_t at = 0;
  for (std::size_t i = 0; i < sound().size(); ++i)
    if (std::fabs(sound()[i]) > peak) peak = std::fabs(sound()[i]), at = i;
  EXPECT_LE(peak, 1.0f) << "at row " << double(at / 2) / show::kFramesPerRow;
}

// Each sync field reads 0 before the first note of the instrument holding its sync unit (the
// fields follow the sync units in program order) and follows the note after it.
TEST_F(SongRender, SyncFieldsWaitForTheirFirstNotes) {
  std::vector<int> sync_instruments;
  for (int v = 0; v < int(song_test::patch().size()); ++v)
    for (const auto& u : song_test::patch()[std::size_t(v)])
      if (u.opcode() == vx::kSync) sync_instruments.push_back(v);
  ASSERT_EQ(sync_instruments.size(), std::size_t(show::kSyncUnits));
  for (int f = 0; f < show::kSyncUnits; ++f) {
    const int first_row = song_test::first_note_row(sync_instruments[std::size_t(f)]);
    ASSERT_GE(first_row, 0) << "field " << f << ": instrument " << sync_instruments[std::size_t(f)] << " plays no note";
    const std::size_t note_frame = std::size_t(first_row) * show::kFramesPerRow;
    const std::size_t first_after = (note_frame + show::kFramesPerSyncRecord - 1) / show::kFramesPerSyncRecord;
    for (std::size_t r = 0; r < first_after; ++r) ASSERT_EQ(sync()[4 * r + f], 0.0f) << "field " << f << " record " << r;
    bool follows = false;
    for (std::size_t r = first_after; r < first_after + 8; ++r) follows |= sync()[4 * r + f] > 0.0f;
    EXPECT_TRUE(follows) << "field " << f;
  }
}

// To accept an intended change, copy the values this test prints into tests/song/song_digest.h.
TEST_F(SongRender, MatchesGoldenDigest) {
  const std::uint64_t sound_digest = song_test::digest(sound()), sync_digest = song_test::digest(sync());
  EXPECT_EQ(sound_digest, song_test::kSoundDigest);
  EXPECT_EQ(sync_digest, song_test::kSyncDigest);
  if (sound_digest != song_test::kSoundDigest || sync_digest != song_test::kSyncDigest)
    std::printf("new digests for tests/song/song_digest.h:\n"
                "inline constexpr std::uint64_t kSoundDigest = 0x%016llxull;\n"
                "inline constexpr std::uint64_t kSyncDigest = 0x%016llxull;\n",
                static_cast<unsigned long long>(sound_digest), static_cast<unsigned long long>(sync_digest));
}

}  // namespace
