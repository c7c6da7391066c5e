// introtool audio as a program: the WAV holds the sound buffer's song bytes unchanged, the
// FLAC its 24-bit version, and bad arguments or paths fail with one line and leave no file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "synth/render.h"
#include "synth/soundbuf.h"
#include "tests/tools/run_program.h"

namespace fs = std::filesystem;

namespace {

// Puts the tool's path and its audio command in front, so each case passes only its own arguments;
// the result carries the exit code and the error output.
run_result run_audio(std::vector<std::string> args) {
  args.insert(args.begin(), {INTROTOOL_PATH, "audio"});
  return run_program(args);
}

// Counts newline characters, so a message ending in one newline counts 1 and a message with none
// counts 0.
int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// The folder name carries the process id, so test processes running at once use different folders;
// the destructor removes it with its contents, even when an ASSERT ends the test early.
struct scratch_dir {
  fs::path path = fs::temp_directory_path() / ("introtool_audio_test." + std::to_string(::getpid()));
  scratch_dir() { fs::create_directories(path); }
  ~scratch_dir() { fs::remove_all(path); }
};

}  // namespace

TEST(IntrotoolAudio, WavHoldsTheSongsSoundBytesAndFlacTheSameSong) {
  scratch_dir dir;
  const fs::path wav = dir.path / "song.wav", flac = dir.path / "song.flac";
  ASSERT_EQ(run_audio({wav.string()}).exit_code, 0);
  ASSERT_EQ(run_audio({flac.string()}).exit_code, 0);

  // Renders the same song in this process; the expected samples are the first kSongFrames frames
  // of soundbuf, left and right interleaved.
  vx::render_song();
  const std::vector<float> expected(soundbuf, soundbuf + std::size_t(show::kSongFrames) * 2);

  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 44100);
  ASSERT_EQ(info.frames, sf_count_t(show::kSongFrames));
  std::vector<float> got(expected.size());
  EXPECT_EQ(sf_readf_float(f, got.data(), info.frames), info.frames);
  sf_close(f);
  // Compares bytes rather than values, so the WAV must hold each float exactly as rendered, signed
  // zeros and NaNs included.
  EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), expected.size() * 4));

  SF_INFO flac_info{};
  SNDFILE* g = sf_open(flac.c_str(), SFM_READ, &flac_info);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(flac_info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
  EXPECT_EQ(flac_info.frames, sf_count_t(show::kSongFrames));
  std::vector<float> decoded(expected.size());
  EXPECT_EQ(sf_readf_float(g, decoded.data(), flac_info.frames), flac_info.frames);
  sf_close(g);
  double worst = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    worst = std::max(worst, std::fabs(double(decoded[i]) - std::clamp(double(expected[i]), -1.0, 1.0)));
  EXPECT_LT(worst, 1.0 / (1 << 22));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);  // no leftovers
}

TEST(IntrotoolAudio, BadArgumentsAndPathsFailWithOneLineAndNoFile) {
  scratch_dir dir;
  struct bad_case {
    const char* what;
    std::vector<std::string> args;
  } const cases[] = {
      {"no file", {}},
      {"two files", {(dir.path / "a.wav").string(), (dir.path / "b.wav").string()}},
      {"unknown extension", {(dir.path / "a.mp3").string()}},
      {"unknown option", {"--loud"}},
      {"missing folder", {(dir.path / "missing" / "a.wav").string()}},
      {"a folder named like a file", {(dir.path / "folder.wav").string()}},
      {"a newline in the name", {(dir.path / "a\nb.mp3").string()}},
  };
  // Gives the "folder named like a file" case a real folder; it is removed after the loop, so the
  // emptiness check sees only what the failing runs left.
  fs::create_directory(dir.path / "folder.wav");
  for (const bad_case& c : cases) {
    const run_result r = run_audio(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.what;
    EXPECT_EQ(lines(r.err), 1) << c.what << ": " << r.err;
  }
  fs::remove(dir.path / "folder.wav");
  EXPECT_TRUE(fs::is_empty(dir.path));
  if (::geteuid() != 0) {  // a read-only folder; root would write into it anyway
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    const run_result locked = run_audio({(dir.path / "a.wav").string()});
    // Restored before the checks, so the later emptiness check and the scratch folder's removal
    // can still read and delete it.
    fs::permissions(dir.path, fs::perms::owner_all);
    EXPECT_EQ(locked.exit_code, 2);
    EXPECT_EQ(lines(locked.err), 1) << locked.err;
    EXPECT_TRUE(fs::is_empty(dir.path));
  }
  // Help is not an error: it exits with 0, not the 2 of the bad cases.
  const run_result help = run_audio({"--help"});
  EXPECT_EQ(help.exit_code, 0);
}
