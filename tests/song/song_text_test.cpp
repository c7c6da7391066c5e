// The song file: the built-in tables (whose render the golden digest pins) are what its parser
// reads from synth/song.txt, byte for byte; and a table of broken copies of the tests' small song
// (fixture_song.txt), each refused with one line that names the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/read_text_file.h"
#include "synth/builtin_song_tables.h"
#include "synth/song_text.h"

namespace {

// Reads a file the build names. A failed read records a non-fatal failure carrying
// read_text_file's error, and the test goes on with `text` as that call left it, so the parse that
// follows reports its own error too.
std::string text_of_file(const char* path) {
  std::string text, error;
  EXPECT_TRUE(read_text_file(path, text, error)) << error;
  return text;
}

// Compares two ranges by value and length. Each element is copied into a std::vector<int>, so
// containers whose element types differ still compare equal when they hold the same numbers in the
// same order.
template <class A, class B>
bool same_bytes(const A& a, const B& b) {
  return std::vector<int>(a.begin(), a.end()) == std::vector<int>(b.begin(), b.end());
}

// Parses the song file and checks each parsed table against the built-in table of the same kind.
// ASSERT_TRUE stops the test on a parse failure, so the tables are compared only after a
// successful parse.
TEST(SongText, IsTheBuiltInSongByteForByte) {
  song_text::song_file song;
  std::string error;
  ASSERT_TRUE(song_text::parse_song(text_of_file(SONG_TXT), "song.txt", song, error)) << error;
  EXPECT_TRUE(same_bytes(song.patch_opcodes, vx::kBuiltinPatchOpcodes));
  EXPECT_TRUE(same_bytes(song.patch_operands, vx::kBuiltinPatchOperands));
  EXPECT_TRUE(same_bytes(song.delay_times, vx::kBuiltinDelayTimes));
  EXPECT_TRUE(same_bytes(song.tracks, vx::kBuiltinTracks));
  EXPECT_TRUE(same_bytes(song.patterns, vx::kBuiltinPatterns));
}

// The fixture song with the first line holding `line_holding` changed by replacing `from` with
// `to`; the error is expected on that line (or on the line holding `error_line_holding`).
struct broken_case {
  // Looked up by its first occurrence in the fixture. A leading '\n' pins the text to the start of
  // a line.
  const char* line_holding;
  // Searched from where `line_holding` was found, so it may lie on a later line. For example, the
  // sync case finds "instrument 3 control" and then removes the first "  sync\n" after it.
  const char* from;
  const char* to;
  // The expected line number is the one computed by the test loop, not one written in the table.
  const char* message;  // what follows "song.txt:LINE: "
  // When set, the expected line is where this text first occurs in the broken copy. When null, it
  // is the line where `from` was replaced.
  const char* error_line_holding = nullptr;
};

// Each case is applied to a fresh copy of the fixture, so exactly one change is in effect per
// parse.
const broken_case kBroken[] = {
    {"instrument 4 tone", "  pop", "  mulp",
     "instrument 4 (tone 4), unit 7 (mulp): the unit takes more values than the signal stack holds"},
    {"amp: envelope attack=2 decay=60", "decay=60", "decay=129",
     "instrument 0 (lead), unit 0: bad decay '129' (a parameter is 0 to 128)"},
    {"amp: envelope attack=2 decay=60", "decay=60", "decay=256",
     "instrument 0 (lead), unit 0: bad decay '256' (a parameter is 0 to 128)"},
    {"amp: envelope attack=2 decay=60", "decay=60 ", "", "instrument 0 (lead), unit 0: envelope without decay="},
    {"amp: envelope attack=2 decay=60", "decay=", "delay=", "instrument 0 (lead), unit 0: envelope has no 'delay'"},
    {"amp: envelope attack=2 decay=60", "envelope", "envelop", "instrument 0 (lead), unit 0: unknown unit 'envelop'"},
    {"send amount=80 to=tone.transpose", "tone.transpose", "tone.color",
     "instrument 0 (lead), unit 5 (send): a send may not modulate that parameter"},
    {"send amount=80 to=tone.transpose", "tone.transpose", "tone.pitch",
     "instrument 0 (lead), unit 5 (send): oscillator has no parameter 'pitch'"},
    {"send amount=80 to=tone.transpose", "tone.", "tne.",
     "instrument 0 (lead), unit 5 (send): instrument 0 (lead) has no unit labelled 'tne'"},
    {"send amount=111 to=13:mix.auxgain", "13:mix", "12:mix",
     "instrument 3 (control), unit 1 (send): instrument 12 (tone 12) has no unit labelled 'mix'"},
    {"wave=pulse", "wave=pulse", "wave=pulse+sine",
     "instrument 1 (pad), unit 1 (oscillator): wave= names other than exactly one of sine, trisaw and pulse"},
    {"wave=pulse", "wave=pulse", "wave=square", "instrument 1 (pad), unit 1: bad wave 'square' (sine, trisaw or pulse, +lfo)"},
    {"noise shape=30 gain=20", "shape=30", "shape=0", "instrument 0 (lead), unit 6 (noise): shape must be 1 to 127"},
    {"outputs=high", "outputs=high", "outputs=", "instrument 1 (pad), unit 5: bad outputs '' (low, band, high, joined by +)"},
    {"length=2 lines=8", "lines=8", "lines=7",
     "instrument 14 (reverb): the delays use other than the synthesizer's 36 delay lines", "instrument 14 reverb"},
    {"length=34 lines=1", "length=34", "length=35", "instrument 2 (hats), unit 7 (delay): the delay's lines run past the delay lengths"},
    {"channel=aux", "channel=aux", "channel=main+aux", "instrument 14 (reverb), unit 0: bad channel 'main+aux' (main or aux)"},
    // Strictness: no sign, no empty flag name, no word given twice, no empty channel.
    {"amp: envelope attack=2 decay=60", "gain=100", "gain=-0", "instrument 0 (lead), unit 0: bad gain '-0' (a parameter is 0 to 128)"},
    {"amp: envelope attack=2 decay=60", "gain=100", "gain=+1", "instrument 0 (lead), unit 0: bad gain '+1' (a parameter is 0 to 128)"},
    {"tone: oscillator transpose=64", "wave=sine", "wave=sine+",
     "instrument 0 (lead), unit 2: bad wave 'sine+' (sine, trisaw or pulse, +lfo)"},
    {"tone: oscillator transpose=64", "wave=sine", "wave=+sine",
     "instrument 0 (lead), unit 2: bad wave '+sine' (sine, trisaw or pulse, +lfo)"},
    {"outputs=low+band", "outputs=low+band", "outputs=low++band",
     "instrument 0 (lead), unit 8: bad outputs 'low++band' (low, band, high, joined by +)"},
    {"send amount=82 to=amp.gain consume", "consume", "consume consume", "instrument 1 (pad), unit 4: consume given twice"},
    {"channel=aux", "channel=aux", "channel=", "instrument 14 (reverb), unit 0: bad channel '' (main or aux)"},
    {"length=0 lines=1", "lines=1", "lines=65", "instrument 0 (lead), unit 11: bad lines '65' (1 to 64 lines a channel)"},
    {"length=0 lines=1", "lines=1", "lines=0", "instrument 0 (lead), unit 11: bad lines '0' (1 to 64 lines a channel)"},
    // Bytes that are not printable UTF-8 are shown escaped; good UTF-8 is shown as it is.
    {"amp: envelope attack=2 decay=60", "envelope", "envel\xffope\x1b",
     "instrument 0 (lead), unit 0: unknown unit 'envel\\xffope\\x1b'"},
    {"amp: envelope attack=2 decay=60", "envelope", "envel\xc3\xa9ope\xe2\x82",
     "instrument 0 (lead), unit 0: unknown unit 'envel\xc3\xa9ope\\xe2\\x82'"},
    // Two units with the label a send names: refused at the send.
    {"  mulp\n  envelope attack=0 decay=55", "  envelope attack=0 decay=55", "  tone: envelope attack=0 decay=55",
     "instrument 0 (lead), unit 5 (send): two units of instrument 0 (lead) are labelled 'tone'",
     "send amount=80 to=tone.transpose"},
    {"instrument 3 control", "  sync\n", "", "instrument 14 (reverb): the song needs exactly 4 sync units", "instrument 14 reverb"},
    {"pattern 1 ", "40  -   -   40", "40  -   -   1", "pattern 1 row 3: bad cell '1' (a note 2 to 255, | or -)"},
    {"pattern 1 ", "40  -   -   40", "40  -   -   ", "pattern 1 has 15 cells, not 16"},
    {"pattern 1 ", "pattern 1", "pattern 2", "expected pattern 1"},
    {"\n4     ", "1    3", "7    3", "order position 4, track lead: the order names a pattern that does not exist"},
    {"\n4     ", "1    3", "1    x", "order position 4, track pad: bad pattern 'x'"},
    {"\n4     ", "4 ", "5 ", "expected order position 4"},
    {"instrument 3 control", "instrument 3", "instrument 4", "expected instrument 3"},
    {"353  ", "353", "0", "bad delay length '0' (1 to 65535 frames)"},
};

int line_of(const std::string& text, std::size_t at) {
  return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
}

TEST(SongText, BrokenSongsGiveOneLineNamingThePlace) {
  const std::string good = text_of_file(FIXTURE_SONG);
  for (const broken_case& c : kBroken) {
    SCOPED_TRACE(c.message);
    std::size_t at = good.find(c.line_holding);
    ASSERT_NE(at, std::string::npos);
    // Steps past the leading newline, so the search for `from` starts on the line that the pattern
    // marks.
    if (c.line_holding[0] == '\n') ++at;
    const std::size_t from = good.find(c.from, at);
    ASSERT_NE(from, std::string::npos);
    std::string broken = good;
    // Only the first match of `from` at or after `at` is replaced. Later occurrences stay as they
    // were.
    broken.replace(from, std::string(c.from).size(), c.to);
    // `broken` is searched rather than `good` because the replacement can shift lines. The sync
    // case removes a whole line before the reverb instrument, for example.
    const std::size_t error_at = c.error_line_holding ? broken.find(c.error_line_holding) : from;
    ASSERT_NE(error_at, std::string::npos);
    const int line = line_of(broken, error_at);
    song_text::song_file song;
    std::string error;
    // The file name passed here is the prefix the error must start with, whatever file the text
    // came from.
    EXPECT_FALSE(song_text::parse_song(broken, "song.txt", song, error));
    EXPECT_EQ(error, "song.txt:" + std::to_string(line) + ": " + c.message);
    // The whole diagnostic must fit on one line, even for messages that quote broken bytes.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // A refused song must leave `song` without patch opcodes, so a caller never sees a half-filled
    // song.
    EXPECT_TRUE(song.patch_opcodes.empty());
  }
}

// Files that end early must name what is missing, on the line where the parser stopped.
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
    // Here the name "s.txt" is passed, so it is the prefix each expected error must start with.
    EXPECT_FALSE(song_text::parse_song(c.text, "s.txt", song, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
