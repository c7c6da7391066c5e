// introtool's --song: the song file itself gives the built-in song's bytes; a song with one note
// changed (the tests' small song, fixture_song.txt) equals the song up to that note's row and
// differs after it; a broken song stops every command with one FILE:LINE line, exit code 2 and
// nothing written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/read_text_file.h"
#include "synth/render.h"
#include "synth/soundbuf.h"
#include "synth/song_text.h"
#include "tests/tools/run_program.h"

namespace fs = std::filesystem;

namespace {

struct scratch_dir {
  fs::path path = fs::temp_directory_path() / ("introtool_song_test." + std::to_string(::getpid()));
  scratch_dir() { fs::create_directories(path); }
  ~scratch_dir() { fs::remove_all(path); }
};

std::string file_text(const fs::path& path) {
  std::string text, error;
  EXPECT_TRUE(read_text_file(path.string(), text, error)) << error;
  return text;
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The song's samples (floats) of a WAV written by introtool audio: the file's last bytes.
std::vector<float> wav_samples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(in.good() || in.eof()) << path;
  const std::size_t n = std::size_t(show::kSongFrames) * show::kChannels;
  std::vector<float> samples(n);
  if (bytes.size() >= n * sizeof(float)) std::memcpy(samples.data(), bytes.data() + bytes.size() - n * sizeof(float), n * sizeof(float));
  return samples;
}

// The note code at `row` of music track `track`.
int note_at(const song_text::song_file& s, int track, int row) {
  const int pattern = s.tracks[std::size_t(track * show::kOrderPositions + row / show::kRowsPerPattern)];
  return s.patterns[std::size_t(pattern * show::kRowsPerPattern + row % show::kRowsPerPattern)];
}

// The first row at which the two songs' notes differ, or -1.
int first_changed_row(const song_text::song_file& a, const song_text::song_file& b) {
  for (int row = 0; row < show::kRows; ++row)
    for (int t = 0; t < show::kMusicTracks; ++t)
      if (note_at(a, t, row) != note_at(b, t, row)) return row;
  return -1;
}

std::vector<float> builtin_samples() {
  vx::render_song();
  return {soundbuf, soundbuf + std::size_t(show::kSongFrames) * show::kChannels};
}

}  // namespace

TEST(IntrotoolSong, TheSongFileGivesTheBuiltInSong) {
  scratch_dir dir;
  const fs::path same = dir.path / "same.wav";
  ASSERT_EQ(run_program({INTROTOOL_PATH, "audio", "--song", SONG_TXT, same.string()}).exit_code, 0);
  const std::vector<float> builtin = builtin_samples();
  EXPECT_EQ(0, std::memcmp(wav_samples(same).data(), builtin.data(), builtin.size() * sizeof(float)));
}

TEST(IntrotoolSong, OneNoteChangesTheSongFromItsRowOn) {
  scratch_dir dir;
  const fs::path original = dir.path / "original.wav";
  ASSERT_EQ(run_program({INTROTOOL_PATH, "audio", "--song", FIXTURE_SONG, original.string()}).exit_code, 0);
  const std::vector<float> before = wav_samples(original);

  // The tones' first note, a semitone higher.
  std::string text = file_text(FIXTURE_SONG);
  const std::size_t line = text.find("\npattern 6  45 ");
  ASSERT_NE(line, std::string::npos);
  text.replace(line + std::strlen("\npattern 6  "), 2, "46");
  const fs::path changed_song = dir.path / "changed.txt", changed = dir.path / "changed.wav";
  write_file(changed_song, text);

  song_text::song_file a, b;
  std::string error;
  ASSERT_TRUE(song_text::read_song_file(FIXTURE_SONG, a, error)) << error;
  ASSERT_TRUE(song_text::read_song_file(changed_song.string(), b, error)) << error;
  const int row = first_changed_row(a, b);
  ASSERT_GT(row, 0);

  ASSERT_EQ(run_program({INTROTOOL_PATH, "audio", "--song", changed_song.string(), changed.string()}).exit_code, 0);
  const std::vector<float> got = wav_samples(changed);
  const std::size_t first = std::size_t(row) * show::kFramesPerRow * show::kChannels;
  EXPECT_EQ(0, std::memcmp(got.data(), before.data(), first * sizeof(float))) << "before row " << row;
  EXPECT_NE(0, std::memcmp(got.data() + first, before.data() + first, 2 * show::kFramesPerRow * sizeof(float)))
      << "at row " << row;
}

TEST(IntrotoolSong, ABrokenSongStopsEveryCommandWithOneLineAndNothingWritten) {
  scratch_dir dir;
  std::string text = file_text(FIXTURE_SONG);
  const std::size_t mulp = text.find("  mulp\n");
  ASSERT_NE(mulp, std::string::npos);
  text.replace(mulp, 7, "  mulp\n  mulp\n");  // a second product finds one value on the stack
  const fs::path broken = dir.path / "broken.txt";
  write_file(broken, text);
  const std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(mulp) + 7, '\n'));
  const std::string keys = std::string(SOURCE_DIR) + "/tracks/keys.txt", shader = std::string(SOURCE_DIR) + "/visuals/shader.glsl";
  const fs::path out = dir.path / "out";
  struct {
    std::vector<std::string> args;
    fs::path written;
  } cases[] = {
      {{"audio", "--song", broken.string(), (out / "a.wav").string()}, out / "a.wav"},
      {{"frame", "--row", "3", "--song", broken.string(), (out / "f.png").string()}, out / "f.png"},
      {{"video", "--song", broken.string(), "--frames-dir", (out / "frames").string()}, out / "frames"},
      {{"data", "--song", broken.string()}, {}},
      {{"studio", "--keys", keys, "--shader", shader, "--song", broken.string()}, {}},
  };
  fs::create_directories(out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> argv = {INTROTOOL_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const run_result r = run_program(argv);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(broken.string() + ":" + line + ": instrument 0 (lead), unit 4 (mulp): "), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.out, "");
    if (!c.written.empty()) {
      EXPECT_FALSE(fs::exists(c.written));
    }
  }
}

// A song whose render goes non-finite is refused with one line naming the row, the instrument and
// the unit, and nothing is written; one that only goes beyond full scale is written as it is, with
// one warning line (render_check_test has the songs' cases in detail).
TEST(IntrotoolSong, ARenderThatOverflowsIsRefusedAndOneBeyondFullScaleIsWarnedAbout) {
  scratch_dir dir;
  std::string swept = file_text(FIXTURE_SONG);  // the hats' note also sweeps their filter
  swept.replace(swept.find("  send amount=32 to=amp.attack consume\n"), 39,
                "  send amount=32 to=amp.attack\n  send amount=80 to=sweep.frequency consume\n");
  swept.replace(swept.find("  filter frequency=104"), 9, "  sweep: filter ");
  std::string overflowing = swept, loud = swept;
  overflowing.replace(overflowing.find("64 ", overflowing.find("\npattern 4 ")), 3, "255");
  loud.replace(loud.find("frequency=104 resonance=72"), 26, "frequency=128 resonance=0");
  const fs::path nan_song = dir.path / "nan.txt", loud_song = dir.path / "loud.txt";
  write_file(nan_song, overflowing);
  write_file(loud_song, loud);
  const std::string refused = nan_song.string() + ": the song's sound is not finite (NaN or infinite) from row 34 (3.70 s) on; "
                              "the first value that is not finite comes from instrument 2 (hats), unit 6 (filter)";
  struct {
    fs::path song;
    const char* out;
    int exit_code;
    std::string line;  // what stderr's one line holds
  } const cases[] = {
      {nan_song, "n.wav", 1, refused},
      {nan_song, "n.flac", 1, refused},
      {loud_song, "l.wav", 0, "warning: " + loud_song.string() + ": the song's sound goes beyond full scale: its peak is 1.107"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const fs::path out = dir.path / c.out;
    const run_result r = run_program({INTROTOOL_PATH, "audio", "--song", c.song.string(), out.string()});
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(fs::exists(out), c.exit_code == 0);
    if (c.exit_code == 0) {
      const std::vector<float> samples = wav_samples(out);
      EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](float v) { return std::fabs(v) > 1.0f; }))
          << "the samples beyond full scale are written as they are";
    }
  }
}
