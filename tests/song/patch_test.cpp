// The built-in patch against its figures: the tabled instruments byte for byte, unit counts,
// each instrument's sources and filters, value ranges, the mix structure, the sync units and the
// delay line allocation. What the song check enforces when the song is compiled (stack use,
// stereo flags, operand counts and ranges, one sync unit per field, the line records used) is
// not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "synth/opcodes.h"
#include "tests/song/patch_view.h"

namespace {

using song_test::patch;

struct TabledInstrument {
  int instrument;
  std::vector<int> opcodes;
  std::vector<int> operands;
};

// Instruments 0, 1, 3, 10, 11, 12 and 14 as opcode bytes, parameter bytes and raw operands: the
// song's tables are generated from synth/song.txt, and this is what its units must come to.
const TabledInstrument kTabled[] = {
    {0,
     {0x02, 0x04, 0x06, 0x08, 0x02, 0x04, 0x02, 0x0A, 0x0C, 0x08, 0x0E, 0x10, 0x13},
     {0, 69, 0, 94, 113, 95, 0x14, 0x00, 63, 28, 32, 128, 64, 128, 0x40, 0, 63, 0, 64, 64,
      84, 0x38, 0x00, 0, 56, 0, 64, 128, 64, 36, 67, 44, 0x40, 64, 126, 0}},
    {1,
     {0x02, 0x0A, 0x08, 0x0C, 0x02, 0x06, 0x08, 0x0E, 0x10, 0x15, 0x13, 0x02, 0x16, 0x18},
     {0, 62, 6, 4, 92, 64, 64, 80, 24, 0x10, 0, 40, 0, 64, 128, 112, 64, 0, 80, 64, 128, 0x10,
      64, 91, 106, 57, 113, 0, 1, 77, 0, 32, 80, 0, 80, 128}},
    {3,
     {0x02, 0x04, 0x06, 0x06, 0x0E, 0x06, 0x0E, 0x08, 0x02, 0x04, 0x0C, 0x10, 0x15, 0x13},
     {0, 67, 0, 64, 87, 105, 0x14, 0x00, 76, 53, 32, 87, 64, 68, 0x40, 79, 43, 32, 33, 52, 64,
      0x40, 83, 52, 32, 82, 115, 64, 0x40, 36, 65, 0, 64, 92, 96, 0xB8, 0x00, 11, 128, 0x40, 64,
      61, 122, 90, 123, 2, 1, 23, 0}},
    {10,
     {0x02, 0x0A, 0x08, 0x1A, 0x04, 0x04, 0x02, 0x04, 0x0C, 0x0C, 0x10, 0x15, 0x13},
     {0, 64, 0, 64, 108, 64, 88, 69, 0x11, 0x00, 115, 0x7C, 0x00, 0, 59, 0, 64, 23, 93, 0x98,
      0x00, 54, 96, 0x20, 100, 64, 0x10, 64, 65, 69, 96, 120, 14, 1, 118, 0}},
    {11,
     {0x02, 0x04, 0x06, 0x08, 0x10, 0x13},
     {74, 64, 124, 64, 107, 111, 0xF1, 0x8C, 64, 64, 0, 64, 64, 64, 0x40, 64, 0, 0}},
    {12,
     {0x02, 0x06, 0x08, 0x02, 0x04, 0x06, 0x0E, 0x04, 0x10, 0x15, 0x13},
     {76, 64, 114, 64, 111, 88, 64, 0, 128, 64, 64, 0x40, 93, 0, 128, 64, 97, 82, 0x60, 0x00,
      69, 64, 0, 118, 7, 50, 0x28, 82, 0x28, 0x00, 64, 40, 26, 96, 15, 10, 1, 77, 0}},
    {14, {0x1D, 0x15, 0x1F}, {2, 40, 0, 125, 19, 16, 15, 128}},
};

TEST(Patch, TabledInstrumentsAreExact) {
  ASSERT_EQ(patch().size(), 15u);
  for (const TabledInstrument& t : kTabled) {
    SCOPED_TRACE(t.instrument);
    std::vector<int> opcodes, operands;
    for (const auto& u : patch()[t.instrument]) {
      opcodes.push_back(u.opcode_byte);
      operands.insert(operands.end(), u.operands.begin(), u.operands.end());
    }
    EXPECT_EQ(opcodes, t.opcodes);
    EXPECT_EQ(operands, t.operands);
  }
}

// The song's sizes: units per instrument, and the stream sizes of its size table, which the
// streams take from the instruments.
TEST(Patch, SizesAreTheSongs) {
  const int kUnits[15] = {13, 14, 9, 14, 11, 10, 12, 8, 7, 13, 13, 6, 11, 9, 3};
  int transformed = 0, raw = 0, units = 0;
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(int(patch()[i].size()), kUnits[i]) << "instrument " << i;
    for (const auto& u : patch()[i]) {
      ++units;
      transformed += vx::kOpcodeTable[u.opcode()].transformed;
      raw += int(u.operands.size()) - vx::kOpcodeTable[u.opcode()].transformed;
    }
  }
  const struct {
    const char* what;
    std::size_t found, expected;
  } kSizes[] = {
      {"units", std::size_t(units), 153},
      {"transformed parameter bytes", std::size_t(transformed), 377},
      {"raw operand bytes", std::size_t(raw), 87},
      {"opcode stream bytes", vx_patch_opcodes.size(), 168},
      {"operand stream bytes", vx_patch_operands.size(), 464},
  };
  for (const auto& s : kSizes) EXPECT_EQ(s.found, s.expected) << s.what;
}

// The built-in song uses every unit type, so that comparing it on the three frame paths
// (tests/synth/song_test.cpp) runs every unit's specialised code.
TEST(Patch, EveryUnitTypeIsUsed) {
  std::vector<bool> used(vx::kOpcodes + 1);
  for (const auto& ins : patch())
    for (const auto& u : ins) used[u.opcode()] = true;
  for (int op = 1; op <= vx::kOpcodes; ++op) EXPECT_TRUE(used[op]) << "opcode " << op;
}

// Each instrument's sound sources and filters, as the song's sound is built from them: the
// oscillators' flags bytes and the filters' flags bytes in program order, and the noise units.
TEST(Patch, InstrumentsHaveTheirDescribedSourcesAndFilters) {
  using vx::kBandPass, vx::kHighPass, vx::kLfo, vx::kLowPass, vx::kPulse, vx::kSine, vx::kTrisaw;
  struct Sources {
    std::vector<int> oscillators, filters;
    int noises;
  };
  const Sources kSources[15] = {
      {{kSine}, {kLowPass}, 1},                      // 0 kick: sine body, low-passed noise click
      {{kPulse}, {kHighPass}, 1},                    // 1 snare: high-passed noise, pulse tone
      {{kSine}, {kLowPass}, 0},                      // 2 bass: sine through a low-pass
      {{kSine, kSine, kSine}, {kLowPass}, 0},        // 3 chord stab: three sines, low-pass
      {{}, {kHighPass, kLowPass}, 1},                // 4 hats: noise, high-pass then low-pass
      {{kPulse, kSine, kSine}, {}, 0},               // 5 tone: pulse, slow sine, modulator sine
      {{kPulse, kPulse, kSine}, {kLowPass}, 0},      // 6 chord: two pulses and a sine, low-pass
      {{kSine, kSine}, {}, 0},                       // 7 melody: two sines
      {{}, {kHighPass}, 1},                          // 8 swell: high-passed noise
      {{kSine, kSine}, {kHighPass, kLowPass}, 0},    // 9 drone: two sines, high-pass, low-pass
      {{}, {kBandPass, kHighPass}, 1},               // 10 percussion: noise, band-pass, high-pass
      {{kSine}, {}, 0},                              // 11 control voice
      {{kSine, kTrisaw | kLfo}, {}, 0},              // 12 rise: sine and a trisaw lfo
      {{kSine}, {}, 0},                              // 13 control voice
      {{}, {}, 0},                                   // 14 reverb
  };
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    Sources found{{}, {}, 0};
    for (const auto& u : patch()[i]) {
      if (u.opcode() == vx::kOscillator) found.oscillators.push_back(u.operands.back());
      if (u.opcode() == vx::kFilter) found.filters.push_back(u.operands.back());
      found.noises += u.opcode() == vx::kNoise;
    }
    EXPECT_EQ(found.oscillators, kSources[i].oscillators);
    EXPECT_EQ(found.filters, kSources[i].filters);
    EXPECT_EQ(found.noises, kSources[i].noises);
  }
}

// The song's colors, shapes and resonances span exactly the stated ranges.
TEST(Patch, ValueRanges) {
  struct Range {
    const char* name;
    int opcode, index, low, high;
    bool reached;  // the lowest and highest value occur, rather than only bound the values
  };
  const Range kRanges[] = {
      {"oscillator color", vx::kOscillator, 3, 33, 128, true},
      {"oscillator shape", vx::kOscillator, 4, 7, 115, true},
      {"noise shape", vx::kNoise, 0, 7, 115, false},
      {"filter resonance", vx::kFilter, 1, 18, 128, true},
  };
  for (const Range& r : kRanges) {
    int low = 255, high = -1;
    for (const auto& ins : patch())
      for (const auto& u : ins)
        if (u.opcode() == r.opcode) {
          low = std::min<int>(low, u.operands[r.index]);
          high = std::max<int>(high, u.operands[r.index]);
        }
    EXPECT_GE(low, r.low) << r.name;
    EXPECT_LE(high, r.high) << r.name;
    if (r.reached) {
      EXPECT_EQ(low, r.low) << r.name;
      EXPECT_EQ(high, r.high) << r.name;
    }
  }
}

// Instruments 0-13 end in pan (centre) then, perhaps after a delay, outaux; only 6 and 7 feed
// the aux pair statically; 2 is quiet, 10 the loudest, 11 and 13 silent; 1, 9 and 13 go on to a
// sync unit; the only global sends open 3's and 1's aux.
TEST(Patch, MixStructure) {
  struct Mix {
    int outgain;     // -1 where the instrument has none
    int auxgain;
    int after_mix;   // units after the outaux: an envelope, a sync unit and a pop
  };
  const Mix kMix[14] = {
      {-1, 0, 0}, {-1, 0, 3}, {16, 0, 0}, {-1, 0, 0},  {-1, 0, 0}, {-1, 0, 0}, {-1, 7, 0},
      {-1, 13, 0}, {-1, 0, 0}, {-1, 0, 3}, {118, 0, 0}, {0, 0, 0},  {-1, 0, 0}, {0, 0, 3},
  };
  std::vector<std::pair<int, int>> global_sends;
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    const auto& ins = patch()[i];
    int pan = -1, outaux = -1;
    for (int k = 0; k < int(ins.size()); ++k) {
      if (ins[k].opcode() == vx::kPan) {
        EXPECT_EQ(pan, -1);
        pan = k;
        EXPECT_EQ(ins[k].operands[0], 64);
      }
      if (ins[k].opcode() == vx::kOutaux) outaux = k;
      if (ins[k].opcode() == vx::kSend && (ins[k].operands[2] & 0x80))
        global_sends.push_back({i, ins[k].operands[1] | ins[k].operands[2] << 8});
    }
    ASSERT_GE(pan, 0);
    ASSERT_GT(outaux, pan);
    EXPECT_TRUE(outaux == pan + 1 || (outaux == pan + 2 && ins[pan + 1].opcode() == vx::kDelay));
    EXPECT_EQ(ins[outaux].operands[1], kMix[i].auxgain);
    if (kMix[i].outgain >= 0) {
      EXPECT_EQ(ins[outaux].operands[0], kMix[i].outgain);
    }
    EXPECT_EQ(int(ins.size()) - 1 - outaux, kMix[i].after_mix);
  }
  EXPECT_EQ(global_sends, (std::vector<std::pair<int, int>>{{11, 0x8CF1}, {13, 0x84C1}}));
}

// The four sync units, each right behind an envelope with the stated parameters.
TEST(Patch, SyncUnits) {
  struct SyncUnit {
    int instrument, unit;
    std::vector<std::uint8_t> envelope;
  };
  const SyncUnit kSync[] = {
      {1, 12, {32, 80, 0, 80, 128}},
      {6, 1, {0, 68, 0, 81, 115}},
      {9, 11, {64, 80, 95, 80, 128}},
      {13, 7, {64, 80, 0, 80, 128}},
  };
  for (const SyncUnit& s : kSync) {
    SCOPED_TRACE(s.instrument);
    const auto& ins = patch()[s.instrument];
    EXPECT_EQ(ins[s.unit].opcode_byte, 0x16);
    EXPECT_EQ(ins[s.unit - 1].opcode_byte, 0x02);
    EXPECT_EQ(ins[s.unit - 1].operands, s.envelope);
  }
}

// Delay units in patch order with their index and count bytes and the line records they take.
TEST(Patch, DelayLineAllocation) {
  struct DelayUse {
    int instrument, index, count;
    std::vector<int> right, left;
  };
  const DelayUse kDelays[] = {
      {1, 0, 1, {353}, {337}},        {3, 2, 1, {31956}, {28760}},  {4, 5, 1, {365}, {405}},
      {5, 7, 1, {1754}, {1395}},      {6, 10, 1, {19173}, {28760}}, {7, 3, 1, {28760}, {38347}},
      {8, 9, 1, {13980}, {19173}},    {9, 12, 1, {715}, {788}},     {10, 14, 1, {316}, {377}},
      {12, 10, 1, {19173}, {28760}},
      {14, 16, 15, {1116, 1188, 1276, 1356, 1422, 1492, 1556, 1618},
       {1140, 1212, 1300, 1380, 1446, 1516, 1580, 1642}},
  };
  std::vector<DelayUse> found;
  for (int i = 0; i < 15; ++i)
    for (const auto& u : patch()[i])
      if (u.opcode() == vx::kDelay) {
        const int idx = u.operands[4], lines = vx::delay_lines(u.operands[5]);
        DelayUse d{i, idx, u.operands[5], {}, {}};
        for (int l = 0; l < lines; ++l) {
          d.right.push_back(vx_delay_times[idx + l]);
          d.left.push_back(vx_delay_times[idx + lines + l]);
        }
        found.push_back(d);
      }
  ASSERT_EQ(found.size(), std::size(kDelays));
  int records = 0;
  for (std::size_t d = 0; d < found.size(); ++d) {
    SCOPED_TRACE(kDelays[d].instrument);
    EXPECT_EQ(found[d].instrument, kDelays[d].instrument);
    EXPECT_EQ(found[d].index, kDelays[d].index);
    EXPECT_EQ(found[d].count, kDelays[d].count);
    EXPECT_EQ(found[d].right, kDelays[d].right);
    EXPECT_EQ(found[d].left, kDelays[d].left);
    records += int(found[d].right.size() + found[d].left.size());
  }
  EXPECT_EQ(records, 36);
  // Every length is used; the reverb's left lines are its right lines plus 24 frames.
  std::vector<bool> used(32);
  for (const auto& d : found)
    for (int l = 0; l < 2 * vx::delay_lines(std::uint8_t(d.count)); ++l) used[d.index + l] = true;
  EXPECT_EQ(std::count(used.begin(), used.end(), true), 32);
  for (int i = 16; i < 24; ++i) EXPECT_EQ(vx_delay_times[i + 8], vx_delay_times[i] + 24);
}

}  // namespace
