// A render that goes on from a checkpoint, into a song or into an edit of it that changes
// nothing before the checkpoint, gives the bits of a render of that song from row 0; and the
// first changed row follows the edit. The songs are the tests' small song (fixture_song.txt)
// and edits of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "synth/checkpoint.h"
#include "synth/render.h"
#include "tests/song/song_edits.h"

namespace {

using song_test::edited;
using song_test::parsed;
using song_test::song_file_text;

constexpr int kSpacing = 16;  // rows between the checkpoints saved here
constexpr int kRowsAfter = 40;  // rows compared after the first changed row

struct rendering {
  std::vector<float> sound = std::vector<float>(std::size_t(show::kRows) * show::kFramesPerRow * show::kChannels);
  std::vector<float> sync = std::vector<float>(std::size_t(show::kSyncRecords) * show::kSyncUnits);
};

struct edit_case {
  const char* name;
  const char* after;
  const char* from;
  const char* to;
  bool to_row_0;  // the edit changes the song from row 0
};

const edit_case kEdits[] = {
    {"no edit", "", "", "", false},
    {"a note of the tones' pattern", "\npattern 6 ", "45", "46", false},
    {"the lead's decay", "instrument 0 lead", "decay=60", "decay=56", false},
    {"the lead's filter", "instrument 0 lead", "resonance=40", "resonance=44", false},
    {"the reverb's feedback", "instrument 14 ", "feedback=125", "feedback=124", true},
};

TEST(Checkpoint, RenderGoingOnFromACheckpointEqualsARenderFromRow0) {
  const std::string text = song_file_text(FIXTURE_SONG);
  const song_text::song_file original = parsed(text);
  for (const edit_case& c : kEdits) {
    SCOPED_TRACE(c.name);
    const song_text::song_file edit = parsed(edited(text, c.after, c.from, c.to));
    const vx::song before = original.song(), after = edit.song();
    const int changed = vx::first_changed_row(before, after);
    if (std::string(c.name) == "no edit") {
      EXPECT_EQ(changed, show::kRows);
    } else if (c.to_row_0) {
      EXPECT_EQ(changed, 0);
      continue;
    } else {
      EXPECT_GT(changed, kSpacing);
    }
    const int end = std::min(show::kRows, (c.from[0] ? changed : 3 * kSpacing) + kRowsAfter);
    const int resume = std::min(changed, end - kRowsAfter);

    // The original song up to its last checkpoint at or before the resume row.
    rendering resumed;
    vx::checkpoint checkpoint;
    vx::begin_song(before, resumed.sound.data(), resumed.sync.data(), resumed.sync.size());
    while (checkpoint.row + kSpacing <= resume || checkpoint.row < 0) {
      vx::render_rows(checkpoint.row < 0 ? 0 : kSpacing);
      vx::save_checkpoint(checkpoint);
      if (checkpoint.row + kSpacing > resume) break;
    }
    ASSERT_LE(checkpoint.row, resume);
    // The edit from there, into the same buffers.
    vx::begin_song(after, resumed.sound.data(), resumed.sync.data(), resumed.sync.size());
    vx::restore_checkpoint(checkpoint);
    vx::render_rows(end - checkpoint.row);

    rendering whole;
    vx::begin_song(after, whole.sound.data(), whole.sync.data(), whole.sync.size());
    vx::render_rows(end);
    const std::size_t floats = std::size_t(end) * show::kFramesPerRow * show::kChannels;
    EXPECT_EQ(0, std::memcmp(resumed.sound.data(), whole.sound.data(), floats * sizeof(float)))
        << "resumed at row " << checkpoint.row << ", compared to row " << end;
    EXPECT_EQ(0, std::memcmp(resumed.sync.data(), whole.sync.data(), whole.sync.size() * sizeof(float)));

    if (c.from[0]) {  // the edit is heard: the check above compared two different songs
      rendering unedited;
      vx::begin_song(before, unedited.sound.data(), unedited.sync.data(), unedited.sync.size());
      vx::render_rows(end);
      EXPECT_NE(0, std::memcmp(unedited.sound.data(), whole.sound.data(), floats * sizeof(float)));
    }
  }
}

TEST(Checkpoint, FirstChangedRowFollowsTheEdit) {
  const std::string text = song_file_text(FIXTURE_SONG);
  const song_text::song_file original = parsed(text);
  const vx::song song = original.song();
  const song_text::song_file added_unit = parsed(edited(text, "instrument 0 lead", "  mulp\n", "  mulp\n  pan panning=64\n  pop\n"));
  EXPECT_EQ(vx::first_changed_row(song, added_unit.song()), 0);
  const song_text::song_file delays = parsed(edited(text, "\ndelays", "353", "354"));
  EXPECT_EQ(vx::first_changed_row(song, delays.song()), 0);
  // An instrument heard without a note (a note value for its envelope): its edits change row 0.
  const std::string ungated = edited(text, "instrument 5 ", "envelope attack=0 decay=64 sustain=64 release=64 gain=64", "loadnote");
  const song_text::song_file ungated_song = parsed(ungated);
  EXPECT_EQ(vx::first_changed_row(ungated_song.song(), parsed(edited(ungated, "instrument 5 ", "transpose=64", "transpose=65")).song()), 0);
  // A note moved later: the row where it was.
  const song_text::song_file note = parsed(edited(text, "\npattern 1 ", "pattern 1  40  -", "pattern 1  -   40"));
  const int changed = vx::first_changed_row(song, note.song());
  EXPECT_EQ(changed % show::kRowsPerPattern, 0);
  EXPECT_EQ(vx::first_changed_row(note.song(), song), changed);
}

}  // namespace
