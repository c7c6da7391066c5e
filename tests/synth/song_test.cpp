// The built-in song on both engines: the fast engine, specialised for this song, renders it to
// the same bits as the interpreter, sound and sync buffer alike.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "synth/render.h"
#include "tracks/syncbuf.h"

TEST(BuiltInSong, FastEngineRendersTheSameBitsAsTheInterpreter) {
  std::vector<float> reference(std::size_t(show::kSongFrames) * 2 + 2, -1.0f);
  std::vector<float> reference_sync(std::size(syncbuf));
  vx_begin_song(vx_builtin_song(), reference.data(), reference_sync.data(), reference_sync.size(), vx_engine::reference);
  EXPECT_EQ(vx_render_rows(show::kRows + 1), show::kRows);

  std::vector<float> fast(reference.size(), -1.0f);
  vx_render_song(fast.data());  // the show's entry: fast engine, into syncbuf

  std::size_t first_difference = fast.size();
  for (std::size_t i = 0; i < fast.size() && first_difference == fast.size(); ++i)
    if (std::memcmp(&fast[i], &reference[i], 4) != 0) first_difference = i;
  EXPECT_EQ(first_difference, fast.size()) << "frame " << first_difference / 2;
  EXPECT_EQ(fast[fast.size() - 1], -1.0f);  // nothing past the song's last frame
  EXPECT_EQ(0, std::memcmp(syncbuf, reference_sync.data(), sizeof syncbuf));
}
