// The song file: the built-in tables (whose render the golden digest pins) are what its parser
// reads from it, byte for byte; and a table of broken copies of it, each refused with one line
// that names the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/read_text_file.h"
#include "synth/builtin_song_tables.h"
#include "synth/song_text.h"

namespace {

std::string song_text_of_file() {
  std::string text, error;
  EXPECT_TRUE(read_text_file(SONG_TXT, text, error)) << error;
  return text;
}

template <class A, class B>
bool same_bytes(const A& a, const B& b) {
  return std::vector<int>(a.begin(), a.end()) == std::vector<int>(b.begin(), b.end());
}

TEST(SongText, IsTheBuiltInSongByteForByte) {
  song_text::song_file song;
  std::string error;
  ASSERT_TRUE(song_text::parse_song(song_text_of_file(), "song.txt", song, error)) << error;
  EXPECT_TRUE(same_bytes(song.patch_opcodes, vx_patch_opcodes));
  EXPECT_TRUE(same_bytes(song.patch_operands, vx_patch_operands));
  EXPECT_TRUE(same_bytes(song.delay_times, vx_delay_times));
  EXPECT_TRUE(same_bytes(song.tracks, vx_tracks));
  EXPECT_TRUE(same_bytes(song.patterns, vx_patterns));
}

// The song file with the first line holding `line_holding` changed by replacing `from` with
// `to`; the error is expected on that line (or on the line holding `error_line_holding`).
struct broken_case {
  const char* line_holding;
  const char* from;
  const char* to;
  const char* message;  // what follows "song.txt:LINE: "
  const char* error_line_holding = nullptr;
};

const broken_case kBroken[] = {
    {"instrument 13 snare", "  pop", "  mulp",
     "instrument 13 (snare reverb control), unit 8 (mulp): the unit takes more values than the signal stack holds"},
    {"amplitude: envelope attack=0 decay=69", "decay=69", "decay=129",
     "instrument 0 (kick), unit 0 (envelope amplitude): a parameter above 128"},
    {"amplitude: envelope attack=0 decay=69", "decay=69", "decay=256",
     "instrument 0 (kick), unit 0: bad decay '256' (a parameter is 0 to 128)"},
    {"amplitude: envelope attack=0 decay=69", "decay=69 ", "",
     "instrument 0 (kick), unit 0: envelope without decay="},
    {"amplitude: envelope attack=0 decay=69", "decay=", "delay=",
     "instrument 0 (kick), unit 0: envelope has no 'delay'"},
    {"amplitude: envelope attack=0 decay=69", "envelope", "envelop", "instrument 0 (kick), unit 0: unknown unit 'envelop'"},
    {"send amount=84 to=body.transpose", "body.transpose", "body.color",
     "instrument 0 (kick), unit 5 (send): a send may not modulate that parameter"},
    {"send amount=84 to=body.transpose", "body.transpose", "body.pitch",
     "instrument 0 (kick), unit 5 (send): oscillator has no parameter 'pitch'"},
    {"send amount=84 to=body.transpose", "body.", "bdy.",
     "instrument 0 (kick), unit 5 (send): instrument 0 (kick) has no unit labelled 'bdy'"},
    {"send amount=111 to=3:mix.auxgain", "3:mix", "2:mix",
     "instrument 11 (stab reverb control), unit 1 (send): instrument 2 (bass) has no unit labelled 'mix'"},
    {"wave=pulse", "wave=pulse", "wave=pulse+sine",
     "instrument 1 (snare), unit 5 (oscillator): wave= names other than exactly one of sine, trisaw and pulse"},
    {"wave=pulse", "wave=pulse", "wave=square", "instrument 1 (snare), unit 5: bad wave 'square' (sine, trisaw or pulse, +lfo)"},
    {"noise shape=64 gain=36", "shape=64", "shape=0", "instrument 0 (kick), unit 7 (noise): shape must be 1 to 127"},
    {"outputs=high", "outputs=high", "outputs=", "instrument 1 (snare), unit 3 (filter): the filter has no outputs"},
    {"lines=8", "lines=8", "lines=7",
     "instrument 14 (master reverb): the delays use other than the synthesizer's 36 delay lines", "instrument 14 master"},
    {"length=16 lines=8", "length=16", "length=20", "instrument 14 (master reverb), unit 1 (delay): the delay's lines run past the delay lengths"},
    {"channel=aux", "channel=aux", "channel=main+aux", "instrument 14 (master reverb), unit 0: bad channel 'main+aux' (main or aux)"},
    {"  sync\n  pop\n\n# master", "  sync\n", "", "instrument 14 (master reverb): the song needs exactly 4 sync units",
     "instrument 14 master"},
    {"pattern 5 ", "40  -   -   40", "40  -   -   1", "pattern 5 row 3: bad cell '1' (a note 2 to 255, | or -)"},
    {"pattern 5 ", "40  -   -   40", "40  -   -   ", "pattern 5 has 15 cells, not 16"},
    {"pattern 5 ", "pattern 5", "pattern 6", "expected pattern 5"},
    {"\n31    ", "5        6", "29       6", "order position 31, track kick: the order names a pattern that does not exist"},
    {"\n31    ", "5        6", "5        x", "order position 31, track snare: bad pattern 'x'"},
    {"\n31    ", "31 ", "32 ", "expected order position 31"},
    {"instrument 3 chord", "instrument 3", "instrument 4", "expected instrument 3"},
    {"353  ", "353", "0", "bad delay length '0' (1 to 65535 frames)"},
};

int line_of(const std::string& text, std::size_t at) {
  return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
}

TEST(SongText, BrokenSongsGiveOneLineNamingThePlace) {
  const std::string good = song_text_of_file();
  for (const broken_case& c : kBroken) {
    SCOPED_TRACE(c.message);
    std::size_t at = good.find(c.line_holding);
    ASSERT_NE(at, std::string::npos);
    if (c.line_holding[0] == '\n') ++at;
    const std::size_t from = good.find(c.from, at);
    ASSERT_NE(from, std::string::npos);
    std::string broken = good;
    broken.replace(from, std::string(c.from).size(), c.to);
    const std::size_t error_at = c.error_line_holding ? broken.find(c.error_line_holding) : from;
    ASSERT_NE(error_at, std::string::npos);
    const int line = line_of(broken, error_at);
    song_text::song_file song;
    std::string error;
    EXPECT_FALSE(song_text::parse_song(broken, "song.txt", song, error));
    EXPECT_EQ(error, "song.txt:" + std::to_string(line) + ": " + c.message);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(song.patch_opcodes.empty());
  }
}

TEST(SongText, ShortFilesNameWhatIsMissing) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "s.txt:1: the song has 0 instruments, not 15"},
      {"# only a comment\n  mulp\n", "s.txt:2: expected instrument 0"},
      {"instrument 0 x\n  mulp\ndelays\n", "s.txt:3: the song has 1 instruments, not 15"},
  };
  for (const auto& c : cases) {
    song_text::song_file song;
    std::string error;
    EXPECT_FALSE(song_text::parse_song(c.text, "s.txt", song, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
