// The built-in song on all three frame paths: the fast engine's code specialised for this song
// and its generic path render it to the same bits as the interpreter, sound and sync buffer
// alike; and the rest plans take effect on it. What is checked holds for any well-formed song.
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
  vx::begin_song(vx::builtin_song(), reference.sound.data(), reference.sync.data(), reference.sync.size(),
                 vx::engine::reference);
  EXPECT_EQ(vx::song_frame_path(), vx::frame_path::interpreter);
  EXPECT_EQ(vx::render_rows(show::kRows + 1), show::kRows);

  song_render generic;
  vx::begin_song(vx::builtin_song(), generic.sound.data(), generic.sync.data(), generic.sync.size(), vx::engine::generic);
  EXPECT_EQ(vx::song_frame_path(), vx::frame_path::generic);
  vx::render_rows(show::kRows);
  EXPECT_EQ(first_difference(generic.sound, reference.sound), reference.sound.size()) << "generic path";
  EXPECT_EQ(first_difference(generic.sync, reference.sync), reference.sync.size()) << "generic path";

  const std::span<float> sound = soundbuf_writer().first(reference.sound.size());
  std::ranges::fill(sound, -1.0f);
  vx::render_song();  // the show's entry: the specialised code, into the sound and sync buffers
  EXPECT_EQ(vx::song_frame_path(), vx::frame_path::specialised);
  const std::vector<float> fast(sound.begin(), sound.end());
  EXPECT_EQ(first_difference(fast, reference.sound), reference.sound.size()) << "specialised code";
  EXPECT_EQ(fast[fast.size() - 1], -1.0f);  // nothing past the song's last frame
  EXPECT_EQ(0, std::memcmp(syncbuf, reference.sync.data(), sizeof syncbuf));
}

// The rest levels each voice of the built-in song reaches at the end of each row, on the given
// fast frame path.
std::vector<std::vector<int>> rest_levels(vx::engine engine) {
  static std::vector<float> sound(std::size_t(show::kSongFrames) * 2);
  static std::vector<float> sync(std::size(syncbuf));
  vx::begin_song(vx::builtin_song(), sound.data(), sync.data(), sync.size(), engine);
  std::vector<std::vector<int>> levels(show::kVoices, std::vector<int>(show::kRows));
  for (int row = 0; row < show::kRows; ++row) {
    vx::render_rows(1);
    for (int v = 0; v < show::kVoices; ++v) levels[std::size_t(v)][std::size_t(row)] = vx::voice_rest_level(v);
  }
  return levels;
}

// The rest plans take effect on the built-in song: the specialised code rests each voice at the
// same rows and levels as the generic path, and a voice with an envelope comes to rest by the
// end of the longest stretch of rows in which its track sounds no note (when that stretch is 64
// rows or more: far longer than any release), while a voice without one never rests.
TEST(BuiltInSong, VoicesRestWhereTheirPlansAllow) {
  const std::vector<std::vector<int>> specialised = rest_levels(vx::engine::fast);
  ASSERT_EQ(vx::song_frame_path(), vx::frame_path::specialised);
  const std::vector<std::vector<int>> generic = rest_levels(vx::engine::generic);
  ASSERT_EQ(vx::song_frame_path(), vx::frame_path::generic);
  const vx::song& song = vx::builtin_song();
  const auto code = [&](int track, int row) {
    const int pattern = song.tracks[std::size_t(track * song.order_positions + row / show::kRowsPerPattern)];
    return song.patterns[std::size_t(pattern * show::kRowsPerPattern + row % show::kRowsPerPattern)];
  };
  std::vector<bool> has_envelope(show::kVoices);
  for (int v = 0, op = 0; op < int(song.patch_opcodes.size()); ++op) {
    if (song.patch_opcodes[std::size_t(op)] >> 1 == 0) ++v;
    else if (song.patch_opcodes[std::size_t(op)] >> 1 == vx::kEnvelope) has_envelope[std::size_t(v)] = true;
  }
  int rested = 0;
  for (int v = 0; v < show::kVoices; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(specialised[std::size_t(v)], generic[std::size_t(v)]);
    const int deepest = *std::max_element(specialised[std::size_t(v)].begin(), specialised[std::size_t(v)].end());
    if (!has_envelope[std::size_t(v)]) {
      EXPECT_EQ(deepest, 0) << "a voice without an envelope has nothing to rest on";
      continue;
    }
    if (v >= show::kMusicTracks) continue;  // no track releases it
    int longest = 0, last_row = -1;  // the longest stretch of rows without a sounding note, and where it ends
    for (int row = 0, stretch = 0, sounding = 0; row < show::kRows; ++row) {
      const int c = code(v, row);
      if (c != vx::kNoteHold) sounding = c != vx::kNoteRelease;
      stretch = sounding ? 0 : stretch + 1;
      if (stretch > longest) longest = stretch, last_row = row;
    }
    if (longest < 64) continue;
    EXPECT_GE(specialised[std::size_t(v)][std::size_t(last_row)], int(vx::kEnvelopesRest))
        << "still awake at row " << last_row << ", after " << longest << " rows without a note";
    ++rested;
  }
  EXPECT_GT(rested, 0) << "no voice of the song has a long enough stretch without notes to show its plan";
}

}  // namespace
