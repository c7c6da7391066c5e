// The renderer: note codes, the sample counter across rows, sync records and the end of the
// sound, and the fast engine against the interpreter on a small song with resting voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "synth/patch_decode.h"
#include "tests/synth/synth_fixture.h"

using namespace synth_test;

TEST(Renderer, NoteCodes) {
  // Rows: 0 note 40, 1 hold, 2 release, 3 release again, 4 hold, 5 note 52, 6 note 52 again,
  // 7..18 hold across the pattern boundary at row 16, 19 release.
  std::vector<std::uint8_t> codes = {40, 1, 0, 0, 1, 52, 52};
  codes.resize(19, 1);
  codes.push_back(0);
  tiny_song s({{envelope(0, 128, 128, 64, 128), pop()}}, {codes}, 4, 20);
  struct expectation {
    int row;
    int note, sustain;
    float level;  // after the row
  };
  const float held = 1.0f;  // attack 0 reaches 1 at once; decay ends on the sustain level 1
  const float released = float(1.0 - 4 * (1.0 / 4096));
  const expectation rows[] = {
      {0, 40, 40, held},     {1, 40, 40, held},  {2, 40, 0, released}, {3, 40, 0, float(1.0 - 8 / 4096.0)},
      {4, 40, 0, float(1.0 - 12 / 4096.0)},      {5, 52, 52, held},    {6, 52, 52, held},
      {17, 52, 52, held},    {19, 52, 0, released},
  };
  for (vx::engine e : kEngines) {
    SCOPED_TRACE(engine_name(e));
    std::vector<float> sound(2 * 80), sync(8);
    vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), e);
    int done = 0;
    for (const expectation& x : rows) {
      done += vx::render_rows(x.row + 1 - done);
      SCOPED_TRACE(x.row);
      EXPECT_EQ(vx::load_int(&state_word(vx::voice_offset(0) + vx::kNoteWord)), x.note);
      EXPECT_EQ(vx::load_int(&state_word(vx::voice_offset(0) + vx::kSustainWord)), x.sustain);
      EXPECT_EQ(work_word(0, 0, 1), x.level);
    }
  }
  // A new note on the next row starts the voice again: the level restarts from 0, so with a
  // slow attack it is back to one step.
  tiny_song t({{envelope(64, 64, 64, 64, 128), pop()}}, {{40, 40}}, 10, 2);
  render(t.song, vx::engine::reference);
  EXPECT_EQ(work_word(0, 0, 1), float(10.0 / 4096));
}

TEST(Renderer, SampleCounterRunsAcrossRowsAndSyncRecordsFollowIt) {
  // 300-frame rows: sync records at frames 0, 256, 512 and 768 (in row 2), four units.
  tiny_song s({{loadnote(), sync_unit(), sync_unit(), pop()}, {loadnote(), sync_unit(), sync_unit(), pop()}}, {}, 300, 3);
  for (vx::engine e : kEngines) {
    SCOPED_TRACE(engine_name(e));
    const rendering r = render(s.song, e, 32);
    EXPECT_EQ(vx::frames_rendered(), 900u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(r.sync[i], i < 16 ? -1.0f : 0.0f) << i;
  }
}

TEST(Renderer, WritesExactlyTheSongsFrames) {
  // A silent song over a buffer filled with -1: zeros up to its last frame, nothing beyond.
  tiny_song q({{loadnote(), pop()}}, {}, 7, 3);
  for (vx::engine e : kEngines) {
    const rendering r = render(q.song, e);
    EXPECT_EQ(std::count(r.sound.begin(), r.sound.begin() + 42, 0.0f), 42) << engine_name(e);
    EXPECT_EQ(std::count(r.sound.begin() + 42, r.sound.end(), -1.0f), 16) << engine_name(e);
  }
}

TEST(Renderer, FastEngineMatchesTheInterpreterOnASmallSong) {
  // Every unit type, modulation within and across voices, notes that end so that voices come
  // to rest, filters and delays that ring out, and a reverb-like last voice.
  std::vector<std::uint8_t> kick = {40, 0, 0, 0, 1, 1, 40, 0, 52, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> pad = {52, 1, 1, 1, 1, 1, 0, 1, 1, 1, 64, 64, 1, 0, 1, 1};
  std::vector<std::uint8_t> hat = {0, 0, 64, 0, 40, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> control = {0, 0, 0, 0, 40, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 2; ++i) {
    kick.insert(kick.end(), kick.begin(), kick.begin() + 16);
    pad.insert(pad.end(), pad.begin(), pad.begin() + 16);
    hat.insert(hat.end(), hat.begin(), hat.begin() + 16);
    control.insert(control.end(), control.begin(), control.begin() + 16);
  }
  kick.resize(64, 0), pad.resize(64, 0), hat.resize(64, 0), control.resize(64, 0);
  std::vector<std::uint16_t> times = {101, 97, 211, 199, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83,
                                      89, 97, 101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 0};
  tiny_song s({{envelope(0, 69, 0, 70, 113), send(95, local_port(0, 4)), oscillator(63, 28, 32, 128, 64, 128, kSine),
                mulp(), envelope(0, 63, 0, 64, 64), send(84, local_port(2, 0) + kConsume), envelope(0, 56, 0, 64, 128),
                noise(64, 36), filter(67, 44, kLow), mulp(), addp(), pan(64), outaux(126, 20)},
               {envelope(40, 70, 90, 60, 128), oscillator(64, 64, 0, 80, 64, 96, kPulse), mulp(),
                oscillator(14, 64, 0, 128, 64, 128, kSine), send(96, local_port(5, 5) + kConsume),
                oscillator(77, 64, 0, 128, 90, 20, kSine), mulp(), filter(40, 30, kLow | kBand), pan(40),
                delay(80, 100, 64, 80, 0, 1), outaux(60, 30), envelope(32, 80, 0, 80, 128), sync_unit(), pop()},
               {loadnote(), send(96, local_port(3, 0)), send(80, local_port(7, 0) + kConsume),
                envelope(40, 56, 0, 48, 128), noise(50, 100), mulp(), filter(104, 72, kHigh), filter(124, 100, kLow),
                pan(64), delay(70, 110, 40, 40, 2, 1), outaux(40, 0)},
               {envelope(74, 64, 124, 64, 107), send(111, global_port(1, 10, 1)), oscillator(64, 64, 0, 64, 64, 64, kSine),
                mulp(), pan(64), outaux(0, 0), envelope(93, 0, 128, 64, 97), send(82, local_port(8, 0)),
                oscillator(69, 64, 0, 118, 7, 50, kTrisaw | kLfo), addp(), sync_unit(), send(82, global_port(0, 2, 0) + kConsume)},
               {in(2), delay(40, 0, 125, 19, 4, 7), out(128)}},
              {kick, pad, hat, control}, 600, 64, times);
  static vx::decoded_patch patch;
  vx::decode_patch(s.song, patch);
  ASSERT_TRUE(patch.well_formed);  // so that the fast engine does not hand it to the interpreter
  const rendering a = render(s.song, vx::engine::reference, 400);
  const rendering b = render(s.song, vx::engine::fast, 400);
  ASSERT_EQ(a.sound.size(), b.sound.size());
  std::size_t first_difference = a.sound.size();
  for (std::size_t i = 0; i < a.sound.size() && first_difference == a.sound.size(); ++i)
    if (std::memcmp(&a.sound[i], &b.sound[i], 4) != 0) first_difference = i;
  EXPECT_EQ(first_difference, a.sound.size()) << "frame " << first_difference / 2;
  EXPECT_EQ(0, std::memcmp(a.sync.data(), b.sync.data(), a.sync.size() * 4));
  float peak = 0;
  for (float v : a.sound) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01f);  // the song is not silent
}
