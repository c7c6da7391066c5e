// The track evaluator against worked values, the key-boundary rules, and a stateless model of
// the curves, through cursors on the test's own keys (eval_keys.txt); the tools' evaluation in
// any order; the show's own state on the built-in keys and its contract for a decreasing row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "tracks/eval_tracks.h"
#include "tracks/keys_text.h"
#include "tracks/keytracks_data.h"

namespace {

using tracks::kTrackNames;
using tracks::track_index;

const int kZoom = track_index("zoom");
const int kDofDepth = track_index("dof#depth");
const int kDofBlur = track_index("dof#blur");
const int kColorFade = track_index("color#fade");
const int kCamX = track_index("cam#x");
const int kFog = track_index("fog");

using slots = std::array<float, tracks::kTrackSlots>;
using track_keys = std::span<const tracks::key>;

// The test's keys, parsed once, and their block.
const tracks::key_table& fixture_keys() {
  static const tracks::key_table keys = [] {
    tracks::key_table table;
    std::string error;
    if (!tracks::read_keys_file(EVAL_KEYS_TXT, table, error)) ADD_FAILURE() << error;
    return table;
  }();
  return keys;
}
const std::vector<std::uint8_t>& fixture_block() {
  static const std::vector<std::uint8_t> block = tracks::pack_keys(fixture_keys());
  return block;
}
track_keys fixture_track(int track) { return fixture_keys()[std::size_t(track)]; }

class EvalTracks : public ::testing::Test {
 protected:
  tracks::track_cursor state_{fixture_block()};

  void reset() { state_ = tracks::track_cursor{fixture_block()}; }
  slots eval(float row) {
    slots s;
    s.fill(std::numeric_limits<float>::quiet_NaN());
    tracks::eval_tracks_at(state_, row, s);
    return s;
  }
  int cursor(int track) const { return state_.keytracks[2 * track] | state_.keytracks[2 * track + 1] << 8; }
  static int first_key(int track) { return fixture_block()[2 * track] | fixture_block()[2 * track + 1] << 8; }
  // Where the key types start in the cursor's block.
  int types_at() const { return tracks::types_offset(state_.track_starts[show::kKeyframeTracks]); }
};

// The curves computed from a track's key list alone, walking it from its first key.
struct model_point {
  double value;
  int key;  // index within the track
};

// A track at `row` on its key k, which starts at row `start`; the last key, a step key, holds
// its value.
double on_key(track_keys keys, std::size_t k, double start, double row) {
  const double t = (row - start) / keys[k].delta;
  double s = 0;
  switch (keys[k].type) {
    case tracks::kLinear: s = t; break;
    case tracks::kSmooth: s = t * t * (3 - 2 * t); break;
    case tracks::kRamp: s = t * t; break;
    default: break;
  }
  const double a = keys[k].value / 256.0;
  const double b = k + 1 < keys.size() ? keys[k + 1].value / 256.0 : a;
  return a + s * (b - a);
}

int key_start(track_keys keys, int k) {
  int start = 0;
  for (int j = 0; j < k; ++j) start += keys[std::size_t(j)].delta;
  return start;
}

model_point model(track_keys keys, double row) {
  std::size_t k = 0;
  double start = 0;
  while (k + 1 < keys.size() && keys[k].delta < row - start) start += keys[k++].delta;
  return {on_key(keys, k, start, row), int(k)};
}

double last_value(int track) { return fixture_track(track).back().value / 256.0; }

TEST_F(EvalTracks, RowZeroGivesEveryFirstValue) {
  const slots s = eval(0.0f);
  EXPECT_EQ(s[0], 0.0f);
  for (int i = 0; i < show::kKeyframeTracks; ++i) {
    SCOPED_TRACE(kTrackNames[i]);
    EXPECT_EQ(s[i + 1], float(fixture_track(i)[0].value / 256.0));
    EXPECT_EQ(cursor(i), first_key(i));
  }
}

TEST_F(EvalTracks, WorkedValues) {
  struct {
    int track;
    float row;
    float expected;
    float tolerance;
  } const cases[] = {
      {kZoom, 500.0f, 54.5f, 0.0f},
      {kZoom, 48.0f, -2.0f, 0.0f},
      {kZoom, 928.0f, 108.0f, 0.0f},
      {kDofDepth, 184.0f, -0.425656f, 1e-6f},
      {kDofDepth, 177.0f, 0.0f, 0.0f},  // halfway down the two-row dip
      {kCamX, 1008.0f, 1.19140625f, 0.0f},
      {kDofDepth, 1008.0f, 8.0f, 0.0f},
      {kDofBlur, 1008.0f, 4.0f, 0.0f},
      {kColorFade, 1008.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << kTrackNames[c.track] << " at row " << c.row);
    reset();
    EXPECT_NEAR(eval(c.row)[c.track + 1], c.expected, c.tolerance);
  }
}

// On a key's end row the key stays current with t = 1; the next larger row passes it.
TEST_F(EvalTracks, KeyEndRowStaysOnTheKey) {
  struct {
    int track;
    float end_row;
    int key;  // within the track, current at end_row
    float value_at_end;
    float value_after;
  } const cases[] = {
      {kDofDepth, 178.0f, 3, 2.0f - 4.0f, -2.0f},       // smooth key reaches the next value
      {kZoom, 48.0f, 1, -2.0f, -2.0f},                  // step key keeps its own
      {kZoom, 928.0f, 2, 108.0f, 108.0f},               // linear key reaches the next value
      {kCamX, 1008.0f, 3, 1.19140625f, 1.19140625f},    // step key before the last
      {kDofBlur, 1008.0f, 3, 4.0f, 4.0f},               // ramp key before the last
      {kColorFade, 1008.0f, 3, 0.0f, 0.0f},             // smooth key before the last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << kTrackNames[c.track] << " at row " << c.end_row);
    reset();
    EXPECT_EQ(eval(c.end_row)[c.track + 1], c.value_at_end);
    EXPECT_EQ(cursor(c.track), first_key(c.track) + c.key);
    EXPECT_NEAR(eval(std::nextafter(c.end_row, 2000.0f))[c.track + 1], c.value_after, 1e-5);
    EXPECT_EQ(cursor(c.track), first_key(c.track) + c.key + 1);
  }
}

// A long frame jumps over several keys at once: each track lands on the key holding the row.
TEST_F(EvalTracks, JumpOverSeveralKeys) {
  for (float row : {0.0f, 433.5f, 1007.75f}) {
    const slots s = eval(row);
    for (int i = 0; i < show::kKeyframeTracks; ++i) {
      SCOPED_TRACE(testing::Message() << kTrackNames[i] << " at row " << row);
      const model_point m = model(fixture_track(i), row);
      EXPECT_FLOAT_EQ(s[i + 1], float(m.value));
      EXPECT_EQ(cursor(i), first_key(i) + m.key);
    }
  }
}

// A frame-by-frame run through the whole show, on and between key rows, follows the model;
// fog stays constant throughout.
TEST_F(EvalTracks, FrameByFrameRunFollowsTheCurves) {
  for (int quarter = 0; quarter <= 4 * 1010; ++quarter) {
    const float row = quarter * 0.25f;
    const slots s = eval(row);
    ASSERT_EQ(s[kFog + 1], 1.890625f);
    for (int i = 0; i < show::kKeyframeTracks; ++i)
      ASSERT_NEAR(s[i + 1], model(fixture_track(i), row).value, 1e-5) << kTrackNames[i] << " at row " << row;
  }
}

TEST_F(EvalTracks, PastTheEndEveryTrackHoldsItsLastValue) {
  const float rows[] = {1008.5f, 5000.0f, 33000.0f, 1e9f, std::numeric_limits<float>::infinity()};
  for (float row : rows) {
    const slots s = eval(row);
    for (int i = 0; i < show::kKeyframeTracks; ++i) {
      SCOPED_TRACE(testing::Message() << kTrackNames[i] << " at row " << row);
      EXPECT_EQ(s[i + 1], float(last_value(i)));
    }
  }
}

TEST_F(EvalTracks, SlotZeroIsTheRowBitForBit) {
  for (float row : {0.0f, 1e-30f, 0.1f, 500.123f, 1008.0f, 3500.7f}) {
    const slots s = eval(row);
    EXPECT_EQ(std::memcmp(&s[0], &row, sizeof row), 0) << row;
  }
}

// Every interpolation type, on the zoom's linear key (row 48 to 928, -2 to 108) a quarter in.
TEST_F(EvalTracks, InterpolationTypes) {
  const int key = first_key(kZoom) + 2;

  struct {
    std::uint8_t type;
    float expected;
  } const cases[] = {
      {0, -2.0f},                          // step
      {1, -2.0f + 110.0f * 0.25f},         // linear
      {2, -2.0f + 110.0f * 0.15625f},      // smooth: 0.25² × 2.5
      {3, -2.0f + 110.0f * 0.0625f},       // ramp: 0.25²
      {4, -2.0f},                          // unknown types are steps
      {255, -2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    reset();
    state_.keytracks[std::size_t(types_at() + key)] = c.type;
    EXPECT_EQ(eval(48.0f + 220.0f)[kZoom + 1], c.expected);
  }
}

// The tools' path: rows in any order, decreasing ones included, give what a fresh evaluation
// from row 0 gives, and a cursor that went back still keeps its own track data.
TEST_F(EvalTracks, AnyOrderGivesWhatAFreshEvaluationGives) {
  const float rows[] = {700.0f, 178.0f, 178.0f, 1008.0f, 0.0f, 433.5f, 177.0f, 1007.75f, 48.0f, 2000.0f, 184.0f};
  for (float row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    const slots s = eval(row);
    tracks::track_cursor fresh{fixture_block()};
    slots expected;
    tracks::eval_tracks_at(fresh, row, expected);
    EXPECT_EQ(std::memcmp(s.data(), expected.data(), sizeof s), 0);
    EXPECT_EQ(state_.keytracks, fresh.keytracks);
  }
  // A changed key type survives going back.
  const int key = first_key(kZoom) + 2;
  state_.keytracks[std::size_t(types_at() + key)] = tracks::kStep;
  eval(700.0f);
  EXPECT_EQ(eval(268.0f)[kZoom + 1], -2.0f);
}

// The show's evaluator on its own state, which the show can read but only the evaluator writes:
// forward rows give what the tools' path gives; a decreasing row is evaluated on each track's
// current key, extended backwards (t below 0), with no cursor moved.
TEST(ShowTracks, ForwardRowsMatchTheToolsAndADecreasingRowStaysOnTheCurrentKey) {
  static_assert(!std::is_assignable_v<decltype(tracks::keytracks[0]), std::uint8_t>);
  static_assert(!std::is_assignable_v<decltype(tracks::rowbases[0]), std::int32_t>);
  ASSERT_EQ(tracks::keytracks, tracks::keytracks_initial);
  const auto builtin_track = [](int track) -> track_keys { return tracks::kBuiltinTracks[std::size_t(track)].keys; };
  // The first row after 0 where any built-in key starts: the show goes past it and comes back.
  int first_start = 0;
  for (int i = 0; i < show::kKeyframeTracks; ++i)
    for (int k = 1; k < int(builtin_track(i).size()); ++k) {
      const int start = key_start(builtin_track(i), k);
      if (start > 0 && (first_start == 0 || start < first_start)) first_start = start;
    }
  ASSERT_GT(first_start, 0) << "no built-in track has a second key";
  const float forward = float(first_start) + 0.5f, back = float(first_start) - 0.25f;

  tracks::track_cursor tools;
  slots show, expected;
  for (float row : {0.0f, back / 2, back, forward}) {
    tracks::eval_tracks(row, show);
    tracks::eval_tracks_at(tools, row, expected);
    ASSERT_EQ(std::memcmp(show.data(), expected.data(), sizeof show), 0) << row;
  }
  ASSERT_TRUE(std::ranges::equal(tracks::keytracks, tools.keytracks));

  // Back to just before that key: every track stays on the key it holds ahead, whatever row
  // that key starts at, and the one starting there is extended backwards.
  const tracks::keytracks_block before = tracks::keytracks;
  tracks::eval_tracks(back, show);
  EXPECT_EQ(tracks::keytracks, before);
  EXPECT_EQ(show[0], back);
  int before_their_key = 0;
  for (int i = 0; i < show::kKeyframeTracks; ++i) {
    SCOPED_TRACE(kTrackNames[i]);
    const int k = model(builtin_track(i), forward).key;
    const int start = key_start(builtin_track(i), k);
    EXPECT_EQ(tracks::rowbases[i], start);
    EXPECT_FLOAT_EQ(show[i + 1], float(on_key(builtin_track(i), std::size_t(k), start, back)));
    before_their_key += start > back;
  }
  EXPECT_GT(before_their_key, 0) << "no track has t below 0";
}

}  // namespace
