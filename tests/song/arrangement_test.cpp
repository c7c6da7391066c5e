// The built-in arrangement's properties, which any song keeps whatever its notes: pattern 0,
// which the order's '-' names, is silence, and a hold only ever continues a sounding note
// (never opens the song or follows a release). What the song check enforces when the song is
// compiled (order entries name existing patterns) is not repeated here.
#include <gtest/gtest.h>

#include "common/show_constants.h"
#include "tests/song/patch_view.h"

namespace {

using song_test::note_code;

TEST(Arrangement, PatternZeroIsSilence) {
  for (int r = 0; r < show::kRowsPerPattern; ++r) EXPECT_EQ(vx::kBuiltinPatterns[std::size_t(r)], vx::kNoteRelease) << "row " << r;
}

TEST(Arrangement, HoldsContinueSoundingNotes) {
  for (int t = 0; t < show::kMusicTracks; ++t) {
    bool sounding = false;
    for (int row = 0; row < show::kRows; ++row) {
      const int c = note_code(t, row);
      if (c == vx::kNoteHold) {
        EXPECT_TRUE(sounding) << "track " << t << " holds nothing at row " << row;
      } else {
        sounding = c != vx::kNoteRelease;
      }
    }
  }
}

}  // namespace
