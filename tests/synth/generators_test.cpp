// Generator units: noise sequence, oscillator pitch and waveforms, envelope stages, loadnote.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "synth/waveforms.h"
#include "tests/synth/synth_fixture.h"

using namespace synth_test;

TEST(Generators, NoiseStatesFollowOneSequenceAcrossUnitsAndVoices) {
  // Three draws in frame 0: two in voice 0 (heard, shape 0.5 passes v unchanged), one in voice 1.
  tiny_song s({{noise(64, 128), noise(64, 128), out(128)}, {noise(64, 128), pop()}}, {}, 1, 2);
  for (vx::engine e : kEngines) {
    SCOPED_TRACE(engine_name(e));
    std::vector<float> sound(8), sync(4);
    vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), e);
    vx::render_rows(1);
    EXPECT_EQ(std::int32_t(vx::noise_state()), -315415337);
    EXPECT_EQ(sound[1], float(16007.0 / -2147483648.0));      // first draw, right
    EXPECT_EQ(sound[0], float(256224049.0 / -2147483648.0));  // second draw, left
    EXPECT_NEAR(sound[1], -7.4538e-06, 1e-9);
    EXPECT_NEAR(sound[0], -0.11931, 1e-5);
    vx::render_rows(1);
    std::uint32_t expected = 1;
    for (int k = 0; k < 6; ++k) expected *= 16007u;
    EXPECT_EQ(vx::noise_state(), expected);
  }
}

TEST(Generators, OscillatorIncrementFollowsNoteUnlessLfo) {
  // Voice 0 and 1 play notes 81 and 40 on the same two oscillators: a note-tracking sine with
  // phase 0.25 and an lfo trisaw.
  const std::vector<unit> program = {oscillator(64, 64, 32, 128, 64, 128, kSine),
                                     oscillator(69, 64, 0, 64, 64, 128, kTrisaw | kLfo), out(128)};
  tiny_song s({program, program}, {{81}, {40}}, 1, 3);
  const double k = std::bit_cast<float>(0x3DAAAAAAu);
  const double r81 = std::exp2(81 * k) * double(std::bit_cast<float>(0x38C265DCu));
  for (vx::engine e : kEngines) {
    SCOPED_TRACE(engine_name(e));
    std::vector<float> sound(8), sync(4);
    vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), e);
    vx::render_rows(1);
    EXPECT_EQ(work_word(0, 0, 0), float(r81));
    EXPECT_NEAR(44100 * work_word(0, 0, 0), 440.0, 0.01);  // note code 81 is the A at 440 Hz
    // The first value after the reset is taken at phase r + 0.25, both voices mixed.
    vx::render_rows(2);
    EXPECT_EQ(work_word(0, 1, 0), work_word(1, 1, 0));  // the lfo ignores the note
    EXPECT_NE(work_word(0, 0, 0), work_word(1, 0, 0));
  }
  std::vector<float> sound(8), sync(4);
  vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), vx::engine::reference);
  vx::render_rows(1);
  // Right: both voices' sines at phase r + 0.25 (note 81 and note 40).
  const double r40 = std::exp2(40 * k) * double(std::bit_cast<float>(0x38C265DCu));
  const double expected = float(std::sin(vx::kTwoPi * (r81 + 0.25)) + std::sin(vx::kTwoPi * (r40 + 0.25)));
  EXPECT_NEAR(sound[1], expected, 1e-6);
}

TEST(Generators, WaveformsAndWaveshaperAtTheirEdges) {
  struct wave_case {
    const char* what;
    double value, expected;
  };
  const wave_case cases[] = {
      {"pulse at q = c belongs to the first half", vx::oscillat_pulse(0.5, 0.5), 1.0},
      {"pulse after c", vx::oscillat_pulse(0.75, 0.5), -1.0},
      {"sine of colour 0.5 is silent above 0.5", vx::oscillat_sine(0.6, 0.5), 0.0},
      {"sine of colour 0.5 at a quarter period", vx::oscillat_sine(0.125, 0.5), 1.0},
      {"trisaw starts at -1", vx::oscillat_trisaw(0.0, 0.3), -1.0},
      {"trisaw peaks at q = c", vx::oscillat_trisaw(0.3, 0.3), 1.0},
      {"triangle falls back", vx::oscillat_trisaw(0.75, 0.5), 0.0},
      {"degenerate colour 0: sine at q = 0", vx::oscillat_sine(0.0, 0.0), 0.0},
      {"degenerate colour 0: trisaw at q = 0", vx::oscillat_trisaw(0.0, 0.0), 0.0},
      {"shape 0.5 is the identity", vx::waveshaper(0.3125, 0.5), 0.3125},
      {"shape keeps +1", vx::waveshaper(1.0, 0.1), 1.0},
      {"shape keeps -1", vx::waveshaper(-1.0, 0.9), -1.0},
      {"shape 1 at 0 is degenerate", vx::waveshaper(0.0, 1.0), 0.0},
      {"shape 0 at 1 is degenerate", vx::waveshaper(1.0, 0.0), 0.0},
  };
  for (const wave_case& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-15) << c.what;
}

// sin(x) in long double for 0 <= x <= 2π + 1: reduced by the nearest multiple k of π/2 first,
// with π/2 in two parts, so that the reference keeps its precision near the zeros of sin even
// where the C library's long double sine (x87 fsin on Windows) does not.
long double reference_sine(double x) {
  constexpr long double kHalfPiHi = 0x1.921fb54442d18p+0L;        // 53 bits: k * it is exact
  constexpr long double kHalfPiLo = 0x1.1a62633145c06e0ep-54L;  // π/2 - kHalfPiHi
  const int k = int(std::lround((long double)x / (kHalfPiHi + kHalfPiLo)));
  const long double r = ((long double)x - k * kHalfPiHi) - k * kHalfPiLo;
  switch (k & 3) {
    case 0: return std::sin(r);
    case 1: return std::cos(r);
    case 2: return -std::sin(r);
    default: return -std::cos(r);
  }
}

TEST(Generators, SineIsAccurateToDoublePrecision) {
  double worst = 0;
  for (int i = 0; i <= 200000; ++i) {
    const double x = vx::kTwoPi * i / 200000.0 + (i % 7) * 1e-9;
    const long double exact = reference_sine(x);
    const double ulp = std::nextafter(std::fabs(double(exact)), INFINITY) - std::fabs(double(exact));
    worst = std::max(worst, double(std::fabs((long double)vx::sine(x) - exact) / ulp));
  }
  EXPECT_LT(worst, 1.0);
  EXPECT_TRUE(std::signbit(vx::sine(-0.0)));
  // Beyond 2^19·π/2 the argument is reduced modulo the double nearest 2π first.
  EXPECT_EQ(vx::sine(1e7), vx::sine(std::fmod(1e7, vx::kTwoPi)));
  EXPECT_NEAR(vx::sine(1e7), std::sin(1e7), 1e-9);
  EXPECT_TRUE(std::isnan(vx::sine(INFINITY)));
}

// 2^x against long double: within half an ulp plus the reference's own error, so correctly
// rounded wherever the long double result is not within its error of a rounding boundary.
// Inputs: the range the song uses (envelopes down to -24, pitches up to about 11), evenly
// spread, and a large random sample over the whole finite range, subnormal results included.
TEST(Generators, Exp2IsAccurateToDoublePrecision) {
  constexpr double kReferenceError = 0x1p-9;  // in ulps of the double result
  double worst = 0;
  auto check = [&](double x) {
    const long double exact = std::exp2((long double)x);
    const double rounded = double(exact);
    const double ulp = std::nextafter(rounded, INFINITY) - rounded;
    worst = std::max(worst, double(std::fabs((long double)vx::exp2(x) - exact) / ulp));
  };
  for (int i = 0; i <= 400000; ++i) check(-24.0 + 36.0 * i / 400000.0 + (i % 7) * 1e-9);
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> whole(-1080.0, 1023.99), song(-24.0, 12.0);
  for (int i = 0; i < 500000; ++i) check(whole(random)), check(song(random));
  EXPECT_LT(worst, 0.5 + kReferenceError);

  // Exact and limiting cases.
  for (int e = -1074; e <= 1023; ++e) ASSERT_EQ(vx::exp2(e), std::ldexp(1.0, e)) << e;
  EXPECT_EQ(vx::exp2(-0.0), 1.0);
  EXPECT_EQ(vx::exp2(1024.0), INFINITY);
  EXPECT_EQ(vx::exp2(INFINITY), INFINITY);
  EXPECT_EQ(vx::exp2(-1075.0), 0.0);  // half the smallest subnormal rounds to even, zero
  EXPECT_EQ(vx::exp2(-1074.9), 0x1p-1074);
  EXPECT_EQ(vx::exp2(-INFINITY), 0.0);
  EXPECT_TRUE(std::isnan(vx::exp2(NAN)));
  EXPECT_EQ(vx::exp2(0x1p-60), 1.0);
  const double largest = std::nextafter(1024.0, 0.0);  // the last input with a finite result
  EXPECT_EQ(vx::exp2(largest), double(std::exp2((long double)largest)));
}

TEST(Generators, EnvelopeStages) {
  // Attack 0 and decay 0 reach the sustain level 95/128 in two frames; the key is released at
  // row 3, and release 64 takes 4096 frames for the full range.
  std::vector<std::uint8_t> codes(3100, 1);
  codes[0] = 40;
  codes[3] = 0;
  tiny_song s({{envelope(0, 0, 95, 64, 128), envelope(0, 0, 95, 64, 128), out(128)}, {envelope(0, 64, 64, 64, 128), pop()}},
              {codes}, 1, 3100);
  for (vx::engine e : kEngines) {
    SCOPED_TRACE(engine_name(e));
    std::vector<float> sound(2 * 3100), sync(16);
    vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), e);
    vx::render_rows(1);
    EXPECT_EQ(sound[0], 1.0f);  // attack 0: full level, gain 1, at once
    EXPECT_EQ(vx::load_int(&work_word(0, 0, 0)), 1);
    vx::render_rows(2);
    EXPECT_EQ(work_word(0, 0, 1), 0.7421875f);
    EXPECT_EQ(vx::load_int(&work_word(0, 0, 0)), 2);
    vx::render_rows(3039);  // rows 3 .. 3041: 3039 release evaluations
    EXPECT_EQ(work_word(0, 0, 1), float(1.0 / 4096));
    vx::render_rows(1);  // the 3,040th
    EXPECT_EQ(work_word(0, 0, 1), 0.0f);
    EXPECT_EQ(vx::load_int(&work_word(0, 0, 0)), 4);
    vx::render_rows(1);
    EXPECT_EQ(vx::load_int(&work_word(0, 0, 0)), 4);  // back to release, and done again
    EXPECT_EQ(sound[2 * 3043], 0.0f);
    // Voice 1 never had a note: level 0 throughout.
    EXPECT_EQ(work_word(1, 0, 1), 0.0f);
  }
}

TEST(Generators, LoadnotePushesNoteOver64MinusOne) {
  tiny_song s({{loadnote(), loadnote(), out(128)}}, {{40}}, 1, 1);
  for (vx::engine e : kEngines) {
    const rendering r = render(s.song, e);
    EXPECT_EQ(r.sound[0], -0.375f) << engine_name(e);
  }
}
