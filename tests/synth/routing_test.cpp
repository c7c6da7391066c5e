// Stack, routing and output units: pan, send targets and timing, outputs, in, sync.
#include <gtest/gtest.h>

#include "tests/synth/synth_fixture.h"

using namespace synth_test;

// The expected pairs fit left = v·(128 − p)/128 and right = v·p/128 for loadnote's -1. For
// example, panning 32 gives -1·96/128 = -0.75 on the left and -1·32/128 = -0.25 on the right.
TEST(Routing, PanSplitsByPanning) {
  // Voice without a note: loadnote gives -1.
  struct pan_case {
    int panning;
    float left, right;
  } const cases[] = {{0, -1.0f, 0.0f}, {128, 0.0f, -1.0f}, {64, -0.5f, -0.5f}, {32, -0.75f, -0.25f}};
  for (const pan_case& c : cases) {
    // One voice and one row of one frame, so sound[0] and sound[1] are that frame's left and right
    // channels.
    tiny_song s({{loadnote(), pan(c.panning), out(128)}}, {}, 1, 1);
    const rendering r = render_both(s.song);
    EXPECT_EQ(r.sound[0], c.left) << c.panning;
    EXPECT_EQ(r.sound[1], c.right) << c.panning;
  }
}

// Each case lists frames 0 to 2 of the left channel. A -0.5 where -1 would be means the send has
// reached the out unit. A -1 in frame 0 means it reached it only after that frame's out had run,
// as it does for targets earlier than the sender.
TEST(Routing, SendTimingAndTargets) {
  struct send_case {
    const char* what;
    std::vector<std::vector<unit>> voices;
    std::vector<float> left;  // frames 0, 1, 2
  };
  const send_case cases[] = {
      {"amount 64 adds nothing and consumes its value",
       {{loadnote(), send(64, local_port(4, 0) + kConsume), loadnote(), loadnote(), out(128)}},
       {-1.0f, -1.0f, -1.0f}},
      {"a send to a later unit acts in this frame",
       {{loadnote(), send(96, local_port(4, 0) + kConsume), loadnote(), loadnote(), out(128)}},
       {-0.5f, -0.5f, -0.5f}},
      {"a send to an earlier unit acts in the next frame",
       {{loadnote(), loadnote(), out(128), loadnote(), send(96, local_port(2, 0) + kConsume)}},
       {-1.0f, -0.5f, -0.5f}},
      {"a global send into an earlier voice acts in the next frame",
       {{loadnote(), loadnote(), out(128)}, {loadnote(), send(96, global_port(0, 2, 0) + kConsume)}},
       {-1.0f, -0.5f, -0.5f}},
      {"a global send into a later voice acts in this frame",
       {{loadnote(), send(96, global_port(1, 2, 0) + kConsume)}, {loadnote(), loadnote(), out(128)}},
       {-0.5f, -0.5f, -0.5f}},
      {"sends to one port add up",
       {{loadnote(), send(96, local_port(5, 0)), send(96, local_port(5, 0) + kConsume), loadnote(), loadnote(), out(128)}},
       {0.0f, 0.0f, 0.0f}},
      {"a global send into outputs[0]",
       {{loadnote(), send(96, vx::output_port(0) | kConsume)}},
       {-0.5f, -0.5f, -0.5f}},
  };
  for (const send_case& c : cases) {
    SCOPED_TRACE(c.what);
    tiny_song s(c.voices, {}, 1, 3);
    const rendering r = render_both(s.song);
    // Sound holds two floats a frame, so 2·f is frame f's left channel.
    for (int f = 0; f < 3; ++f) EXPECT_EQ(r.sound[2 * f], c.left[f]) << "frame " << f;
  }
}

TEST(Routing, EnvelopeFeedingItsOwnGainChangesItFromTheNextFrame) {
  // Gain 0.5; the send adds the output (amount 1.0) into the gain port after the envelope ran.
  tiny_song s({{envelope(0, 128, 128, 128, 64), send(128, local_port(0, 4)), pan(0), out(128)}}, {{40}}, 1, 3);
  // Frame 0 gets no sent value because the send runs after the envelope. pan(0) puts the whole
  // output on the left, so sound[0], [2] and [4] carry it.
  const rendering r = render_both(s.song);
  EXPECT_EQ(r.sound[0], 0.5f);
  EXPECT_NEAR(r.sound[2], 1.0f, 1e-6);  // gain 0.5 + 0.5
  EXPECT_NEAR(r.sound[4], 1.5f, 1e-6);  // gain 0.5 + 1.0
}

TEST(Routing, InTakesAndClearsTheAuxPair) {
  // Voice 0 puts (-0.5, -0.5) into the aux pair only; voice 1 takes it twice.
  tiny_song s({{loadnote(), pan(64), outaux(0, 128)}, {in(2), out(128), in(2), out(128)}}, {}, 1, 2);
  // The aux pair is read at kOutputsFloat + 2 and + 3; after the render both must be back to zero.
  for (vx::engine e : kEngines) {
    SCOPED_TRACE(engine_name(e));
    const rendering r = render(s.song, e);
    EXPECT_EQ(r.sound[0], -0.5f);  // the second in added zeros
    EXPECT_EQ(r.sound[1], -0.5f);
    EXPECT_EQ(r.sound[2], -0.5f);  // the next frame sees only that frame's aux
    EXPECT_EQ(state_word(vx::kOutputsFloat + 2), 0.0f);
    EXPECT_EQ(state_word(vx::kOutputsFloat + 3), 0.0f);
  }
}

TEST(Routing, OutauxWithZeroGainsChangesNothing) {
  // outaux(0, 0) adds nothing anywhere and outaux(128, 0) sends its pair only to the main outputs,
  // so each channel holds one -0.5 instead of -1.
  tiny_song s({{loadnote(), pan(64), outaux(0, 0), loadnote(), pan(64), outaux(128, 0)}}, {}, 1, 1);
  const rendering r = render_both(s.song);
  EXPECT_EQ(r.sound[0], -0.5f);
  EXPECT_EQ(r.sound[1], -0.5f);
}

// The 600 frames hold sync points at frames 0, 256 and 512 only, so the fourth record keeps the 0
// that render fills in.
TEST(Routing, SyncWritesEvery256thFrameAndKeepsTheStack) {
  tiny_song s({{loadnote(), sync_unit(), loadnote(), out(128)}}, {}, 100, 6);  // frames 0..599
  const rendering r = render_both(s.song);
  EXPECT_EQ(r.sync[0], -1.0f);  // frame 0
  EXPECT_EQ(r.sync[1], -1.0f);  // frame 256
  EXPECT_EQ(r.sync[2], -1.0f);  // frame 512
  EXPECT_EQ(r.sync[3], 0.0f);
  EXPECT_EQ(r.sound[2 * 257], -1.0f);  // the value stayed on the stack
}

TEST(Routing, SyncStopsAtTheEndOfItsBuffer) {
  tiny_song s({{loadnote(), sync_unit(), pop()}}, {}, 256, 4);
  // Four rows of 256 frames make 1024 frames at two floats each, plus one spare frame.
  std::vector<float> sound(2 * 1024 + 2, -1.0f);
  // There are three floats set to 5, but begin_song is told only two, so the third must stay 5.
  std::vector<float> sync(3, 5.0f);
  for (vx::engine e : kEngines) {
    vx::begin_song(s.song, sound.data(), sync.data(), 2, e);  // room for two values
    // Sync points fall at frames 0, 256, 512 and 768: four records for two slots.
    vx::render_rows(4);
    EXPECT_EQ(sync[1], -1.0f);
    EXPECT_EQ(sync[2], 5.0f) << engine_name(e);
  }
}
