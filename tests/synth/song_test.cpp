// The built-in song on all three frame paths: the fast engine's code specialised for this song
// and its generic path render it to the same bits as the interpreter, sound and sync buffer
// alike; and the rest plans take effect on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "synth/opcodes.h"
#include "synth/render.h"
#include "synth/soundbuf.h"
#include "synth/soundbuf_writer.h"
#include "tracks/syncbuf.h"

namespace {

struct song_render {
  std::vector<float> sound = std::vector<float>(std::size_t(show::kSongFrames) * 2 + 2, -1.0f);
  std::vector<float> sync = std::vector<float>(std::size(syncbuf));
};

// The first float at which two renders differ, or the size when none does.
std::size_t first_difference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], 4) != 0) return i;
  return a.size();
}

TEST(BuiltInSong, EveryFramePathRendersTheSameBitsAsTheInterpreter) {
  song_render reference;
  vx_begin_song(vx_builtin_song(), reference.sound.data(), reference.sync.data(), reference.sync.size(),
                vx_engine::reference);
  EXPECT_EQ(vx_song_frame_path(), vx_frame_path::interpreter);
  EXPECT_EQ(vx_render_rows(show::kRows + 1), show::kRows);

  song_render generic;
  vx_begin_song(vx_builtin_song(), generic.sound.data(), generic.sync.data(), generic.sync.size(), vx_engine::generic);
  EXPECT_EQ(vx_song_frame_path(), vx_frame_path::generic);
  vx_render_rows(show::kRows);
  EXPECT_EQ(first_difference(generic.sound, reference.sound), reference.sound.size()) << "generic path";
  EXPECT_EQ(first_difference(generic.sync, reference.sync), reference.sync.size()) << "generic path";

  const std::span<float> sound = soundbuf_writer().first(reference.sound.size());
  std::ranges::fill(sound, -1.0f);
  vx_render_song();  // the show's entry: the specialised code, into the sound and sync buffers
  EXPECT_EQ(vx_song_frame_path(), vx_frame_path::specialised);
  const std::vector<float> fast(sound.begin(), sound.end());
  EXPECT_EQ(first_difference(fast, reference.sound), reference.sound.size()) << "specialised code";
  EXPECT_EQ(fast[fast.size() - 1], -1.0f);  // nothing past the song's last frame
  EXPECT_EQ(0, std::memcmp(syncbuf, reference.sync.data(), sizeof syncbuf));
}

// Every voice with envelopes comes to rest, and each spends at least the stated share of the
// song at or above each rest level (sampled at the end of each row). Plans that never take
// effect, or take effect much later than they can, fail here. The shares are 90 % of the
// measured ones, rounded down; the reverb voice has no envelopes and never rests.
TEST(BuiltInSong, VoicesRestWhereTheirPlansAllow) {
  // Percent of the rows at or above rest levels 1 (envelopes), 2 (filters) and 3 (delays).
  const int kAtLeast[show::kVoices][3] = {
      {34, 34, 34}, {58, 5, 5},   {72, 5, 5},   {69, 3, 3},   {90, 27, 27},
      {82, 82, 16}, {82, 8, 8},   {79, 79, 27}, {84, 5, 4},   {71, 38, 38},
      {84, 4, 4},   {88, 88, 88}, {85, 85, 2},  {88, 88, 88}, {0, 0, 0},
  };
  static std::vector<float> sound(std::size_t(show::kSongFrames) * 2);
  static std::vector<float> sync(std::size(syncbuf));
  vx_begin_song(vx_builtin_song(), sound.data(), sync.data(), sync.size(), vx_engine::fast);
  ASSERT_EQ(vx_song_frame_path(), vx_frame_path::specialised);
  int rows_at[show::kVoices][vx::kRestLevels] = {};
  for (int row = 0; row < show::kRows; ++row) {
    vx_render_rows(1);
    for (int v = 0; v < show::kVoices; ++v)
      for (int level = 1; level <= vx_rest_level(v); ++level) ++rows_at[v][level];
  }
  for (int v = 0; v < show::kVoices; ++v)
    for (int level = 1; level < vx::kRestLevels; ++level) {
      const double share = 100.0 * rows_at[v][level] / show::kRows;
      EXPECT_GE(share, kAtLeast[v][level - 1]) << "voice " << v << " at rest level " << level;
      if (kAtLeast[v][level - 1] == 0) {
        EXPECT_EQ(share, 0.0) << "voice " << v << " has no envelope to rest on";
      }
    }
}

}  // namespace
