// The song file's parser and the build's generator on a small song of the tests' own
// (tests/song/fixture_song.txt): what each unit line becomes in opcode and operand bytes
// (parameters in order, labels and send targets as port words, waveform, filter, delay and
// channel bytes), the delay lengths, the pattern cells and the order grid. The generator's
// header (built from the fixture as the built-in one is from synth/song.txt) and the parser
// give the same tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture/fixture_song_tables.h"
#include "synth/opcodes.h"
#include "synth/song_text.h"

namespace {

// The tables as the parser reads them from the fixture file.
const song_text::song_file& parsed() {
  static const song_text::song_file song = [] {
    song_text::song_file s;
    std::string error;
    EXPECT_TRUE(song_text::read_song_file(FIXTURE_SONG, s, error)) << error;
    return s;
  }();
  return song;
}

template <class Table>
std::vector<int> ints(const Table& t) {
  return {t.begin(), t.end()};
}

// Instrument `instrument`'s opcode bytes (its end byte left out) and its operand bytes.
struct instrument_bytes {
  std::vector<int> opcodes, operands;
};

instrument_bytes instrument(const std::vector<int>& opcodes, const std::vector<int>& operands, int instrument) {
  instrument_bytes out;
  std::size_t op = 0, operand = 0;
  for (int v = 0; op < opcodes.size(); ++op) {
    if (opcodes[op] >> 1 == 0) {
      if (v++ == instrument) break;
      continue;
    }
    const int count = vx::operand_bytes(opcodes[op] >> 1);
    if (v == instrument) {
      out.opcodes.push_back(opcodes[op]);
      out.operands.insert(out.operands.end(), operands.begin() + std::ptrdiff_t(operand),
                          operands.begin() + std::ptrdiff_t(operand + std::size_t(count)));
    }
    operand += std::size_t(count);
  }
  return out;
}

struct expected_instrument {
  int instrument;
  instrument_bytes bytes;
};

// Each unit's opcode byte (opcode × 2, +1 on a stereo unit) and its operand bytes: the
// parameters in their order, then the raw bytes. Send words: 16 × (unit + 1) + port locally,
// 0x8000 + 1024 × voice + 16 × (unit + 2) + port globally, 0x8000 + I for output I, +8 to consume.
const expected_instrument kInstruments[] = {
    {0,
     {{0x02, 0x04, 0x06, 0x08, 0x02, 0x04, 0x0A, 0x08, 0x0C, 0x0E, 0x10, 0x15, 0x13},
      {2, 60, 40, 50, 100,                 // amp: envelope
       70, 0x14, 0x00,                     // send to amp.gain
       64, 63, 8, 100, 60, 120, 0x40,      // tone: oscillator, sine
       0, 55, 1, 62, 90,                   // envelope
       80, 0x30, 0x00,                     // send to tone.transpose
       30, 20,                             // noise, then mulp
       90, 40, 0x60,                       // filter, low + band
       58,                                 // pan
       70, 100, 50, 66, 0, 1,              // delay from length 0, one line a channel
       77, 12}}},                          // outaux
    {1,
     {{0x02, 0x06, 0x08, 0x06, 0x04, 0x0C, 0x10, 0x15, 0x13, 0x02, 0x16, 0x18},
      {40, 70, 90, 60, 128, 76, 65, 0, 80, 64, 96, 0x10,  // envelope, oscillator: pulse
       20, 64, 0, 118, 7, 50, 0x28,                       // oscillator: trisaw + lfo
       82, 0x1C, 0x00,                                    // send to amp.gain, consuming
       40, 30, 0x10,                                      // filter, high
       40,                                                // pan
       64, 96, 72, 48, 18, 15,                            // delay: 8 lines a channel from length 18
       60, 0, 32, 80, 0, 80, 128}}},                      // outaux, envelope; sync and pop
    {2,
     {{0x1A, 0x04, 0x02, 0x0A, 0x08, 0x0C, 0x10, 0x15, 0x13, 0x02, 0x16, 0x04, 0x18},
      {32, 0x38, 0x00,           // send to amp (unit 2).attack, consuming
       16, 52, 0, 48, 128, 64, 100,
       104, 72, 0x70,            // filter, low + band + high
       64, 70, 110, 40, 40, 34, 1,
       16, 0, 64, 80, 95, 80, 128,
       111, 0x02, 0x80}}},       // send to output 2
    {3, {{0x02, 0x04, 0x16, 0x18}, {74, 64, 124, 64, 107, 111, 0x61, 0xB4}}},  // send to 13:mix.auxgain
    {14, {{0x1D, 0x15, 0x1F}, {2, 40, 0, 125, 19, 2, 15, 128}}},  // in: aux; delay: 8 lines from length 2
};

// The same tables from the generator's header and from the parser.
struct tables {
  const char* source;
  std::vector<int> opcodes, operands, delay_times, tracks, patterns;
};

std::vector<tables> both() {
  const song_text::song_file& s = parsed();
  return {{"generator", ints(vx::kBuiltinPatchOpcodes), ints(vx::kBuiltinPatchOperands), ints(vx::kBuiltinDelayTimes),
           ints(vx::kBuiltinTracks), ints(vx::kBuiltinPatterns)},
          {"parser", ints(s.patch_opcodes), ints(s.patch_operands), ints(s.delay_times), ints(s.tracks),
           ints(s.patterns)}};
}

TEST(SongFixture, UnitLinesBecomeTheirBytes) {
  for (const tables& t : both()) {
    SCOPED_TRACE(t.source);
    EXPECT_EQ(std::count_if(t.opcodes.begin(), t.opcodes.end(), [](int b) { return b >> 1 == 0; }), 15);
    for (const expected_instrument& e : kInstruments) {
      SCOPED_TRACE(e.instrument);
      const instrument_bytes found = instrument(t.opcodes, t.operands, e.instrument);
      EXPECT_EQ(found.opcodes, e.bytes.opcodes);
      EXPECT_EQ(found.operands, e.bytes.operands);
    }
    // Instruments 4 to 13 are one plain tone (4 with a sync envelope after it).
    const instrument_bytes tone{{0x02, 0x06, 0x08, 0x10, 0x13},
                                {0, 64, 64, 64, 64, 64, 64, 0, 128, 64, 64, 0x40, 64, 32, 16}};
    for (int v = 5; v < 14; ++v) {
      const instrument_bytes found = instrument(t.opcodes, t.operands, v);
      EXPECT_EQ(found.opcodes, tone.opcodes) << "instrument " << v;
      EXPECT_EQ(found.operands, tone.operands) << "instrument " << v;
    }
  }
}

// The fixture writes every unit of the opcode table, so that the cases above reach each one.
TEST(SongFixture, HasEveryUnitType) {
  std::vector<bool> used(vx::kOpcodes + 1);
  for (const std::uint8_t b : parsed().patch_opcodes) used[std::size_t(b >> 1)] = true;
  for (int op = 1; op <= vx::kOpcodes; ++op) EXPECT_TRUE(used[std::size_t(op)]) << vx::kOpcodeTable[op].name;
}

TEST(SongFixture, DelayLengthsInTheirOrder) {
  const std::vector<int> kLengths = {353,  337,  1116, 1188, 1276, 1356, 1422, 1492, 1556, 1618, 1140, 1212,
                                     1300, 1380, 1446, 1516, 1580, 1642, 1700, 1750, 1802, 1850, 1904, 1950,
                                     2002, 2050, 1724, 1774, 1826, 1874, 1928, 1974, 2026, 2074, 2104, 2128};
  for (const tables& t : both()) EXPECT_EQ(t.delay_times, kLengths) << t.source;
}

// Pattern cells: a note code as written, '|' 1 (hold), '-' 0 (release); 16 a pattern, in order.
TEST(SongFixture, PatternCellsBecomeNoteCodes) {
  const std::vector<int> kPatterns = {
      0,  0, 0, 0,  0,  0, 0, 0,  0,  0, 0, 0,  0,  0, 0, 0,   // 0
      40, 0, 0, 40, 1,  0, 0, 0,  52, 0, 0, 0,  40, 1, 1, 0,   // 1
      52, 1, 1, 1,  1,  1, 1, 1,  1,  1, 1, 1,  1,  1, 1, 1,   // 2
      1,  1, 1, 1,  0,  0, 0, 0,  0,  0, 0, 0,  0,  0, 0, 0,   // 3
      0,  0, 64, 0, 0,  0, 64, 0, 0,  0, 64, 0, 0,  0, 64, 0,  // 4
      0,  0, 0, 0,  40, 1, 1, 1,  0,  0, 0, 0,  0,  0, 0, 0,   // 5
      45, 0, 0, 0,  47, 0, 0, 0,  48, 0, 0, 0,  50, 0, 0, 0,   // 6
  };
  for (const tables& t : both()) EXPECT_EQ(t.patterns, kPatterns) << t.source;
}

// The order grid: track t's pattern at position p is byte 63 × t + p; '-' and 0 are pattern 0.
TEST(SongFixture, OrderGridBecomesTrackLists) {
  struct entry {
    int track, position, pattern;
  };
  std::vector<entry> kPlayed = {{0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}, {0, 6, 1},
                                {1, 3, 2}, {1, 4, 3}, {1, 5, 2}, {1, 6, 3}, {2, 2, 4}, {2, 3, 4},
                                {2, 4, 4}, {2, 5, 4}, {2, 6, 4}, {3, 3, 5}, {3, 5, 5}, {4, 4, 6},
                                {5, 4, 6}};
  for (int track = 6; track < 14; ++track) kPlayed.push_back({track, 5, 6});
  std::vector<int> expected(std::size_t(show::kMusicTracks * show::kOrderPositions), 0);
  for (const entry& e : kPlayed) expected[std::size_t(e.track * show::kOrderPositions + e.position)] = e.pattern;
  for (const tables& t : both()) EXPECT_EQ(t.tracks, expected) << t.source;
}

// The parser keeps where each part came from, for errors and for the studio.
TEST(SongFixture, InstrumentNamesAndLines) {
  const song_text::song_file& s = parsed();
  ASSERT_EQ(s.instrument_names.size(), 15u);
  EXPECT_EQ(s.instrument_names[0], "lead");
  EXPECT_EQ(s.instrument_names[4], "tone 4");
  EXPECT_EQ(s.instrument_names[14], "reverb");
  ASSERT_EQ(s.unit_lines.size(), 15u);
  EXPECT_EQ(s.unit_lines[0].size(), 13u);
  EXPECT_EQ(s.unit_lines[0][0], s.instrument_lines[0] + 1);
  EXPECT_EQ(s.order_lines.size(), std::size_t(show::kOrderPositions));
  for (std::size_t p = 1; p < s.order_lines.size(); ++p) EXPECT_EQ(s.order_lines[p], s.order_lines[p - 1] + 1);
}

}  // namespace
