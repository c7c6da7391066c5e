// The check of a rendered song: the scan finds the first row that is not finite, the first row
// beyond full scale and the peak; a song whose one cell or parameter overflows is refused with
// the row, instrument and unit, one that only goes beyond full scale is warned about, and the
// tests' small song passes. The songs are edits of the tests' small song (fixture_song.txt) in
// which the hats' note also drives their filter's frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "synth/render.h"
#include "synth/render_check.h"
#include "tests/song/song_edits.h"

namespace {

using song_test::edited;
using song_test::parsed;
using song_test::song_file_text;
using song_test::swept_hats;

constexpr int kRows = 80;  // rows rendered of each song: past every fault below

std::vector<float> render(const vx::song& song) {
  std::vector<float> sound(std::size_t(song.rows) * std::size_t(song.frames_per_row) * show::kChannels);
  vx::begin_song(song, sound.data(), nullptr, 0);
  EXPECT_EQ(vx::render_rows(song.rows), song.rows);
  return sound;
}

struct overflow_case {
  const char* name;
  const char* after;
  const char* from;
  const char* to;
  int nonfinite_row;     // -1: every sample finite
  vx::unit_place unit;    // where the first value that is not finite arises
  int clipped_row;       // -1: no finite sample beyond full scale
  const char* message;   // the error, or else the warning, or else nothing
};

const overflow_case kCases[] = {
    {"the song as it is", "", "", "", -1, {}, -1, ""},
    {"one hats cell at note 255", "\npattern 4 ", "64 ", "255", 34, {2, 6}, 34,
     "the song's sound is not finite (NaN or infinite) from row 34 (3.70 s) on; the first value that is not finite "
     "comes from instrument 2 (hats), unit 6 (filter)"},
    {"the hats' filter wide open", "instrument 2 hats", "frequency=104 resonance=72", "frequency=128 resonance=0", -1,
     {}, 67, "the song's sound goes beyond full scale: its peak is 1.041 (+0.4 dBFS), first beyond at row 67 (7.28 s)"},
};

TEST(RenderCheck, NamesTheOverflowOfOneCellOrParameter) {
  const std::string base = swept_hats(song_file_text(FIXTURE_SONG));
  for (const overflow_case& c : kCases) {
    SCOPED_TRACE(c.name);
    const song_text::song_file file = parsed(*c.from ? edited(base, c.after, c.from, c.to) : base);
    vx::song song = file.song();
    song.rows = kRows;
    const std::vector<float> sound = render(song);
    const vx::render_verdict v = vx::check_render(song, sound, file.instrument_names);
    EXPECT_EQ(v.scan.first_nonfinite_row, c.nonfinite_row);
    EXPECT_EQ(v.unit.voice, c.unit.voice);
    EXPECT_EQ(v.unit.unit, c.unit.unit);
    EXPECT_EQ(v.scan.first_clipped_row, c.clipped_row);
    EXPECT_EQ(c.nonfinite_row >= 0 ? v.error : v.warning, c.message);
    EXPECT_EQ(c.nonfinite_row >= 0 ? v.warning : v.error, "");
    if (c.clipped_row < 0) {
      EXPECT_LE(v.scan.peak, 1.0f);
    }
  }
}

// The scan over buffers made for it: two rows of two frames each.
TEST(RenderCheck, ScanFindsTheFirstRowsAndThePeak) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  struct {
    const char* name;
    std::vector<float> sound;
    int nonfinite_row;
    float peak;
    int clipped_row;
  } const cases[] = {
      {"silence", {0, 0, 0, 0, 0, 0, 0, 0}, -1, 0.0f, -1},
      {"full scale is not beyond", {0, -1, 0.5f, 0, 0, 1, 0, 0}, -1, 1.0f, -1},
      {"beyond in row 1, peak in row 0", {0, 0.5f, 0, 0, 0, -1.5f, 0, 0}, -1, 1.5f, 1},
      {"a NaN in row 1, the peak after it", {0, 0.5f, 0, 0, kNan, 0, 0.75f, 0}, 1, 0.75f, -1},
      {"infinity in row 0", {0, -kInf, 0, 2, 0, 0, 0, 0}, 0, 2.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vx::sound_scan scan = vx::scan_sound(c.sound, 2);
    EXPECT_EQ(scan.first_nonfinite_row, c.nonfinite_row);
    EXPECT_EQ(scan.peak, c.peak);
    EXPECT_EQ(scan.first_clipped_row, c.clipped_row);
  }
}

}  // namespace
