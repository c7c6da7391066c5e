// The virtual machine: stream cursors, the parameter transform and its ports, work areas, the
// voice reset, and the safe handling of patches outside the limits.
#include <gtest/gtest.h>

#include "synth/state_for_tests.h"
#include "synth/builtin_song_tables.h"
#include "synth/vm.h"
#include "tests/synth/synth_fixture.h"

using namespace synth_test;

// After the VM runs all voice programs, each cursor must stand at its stream's end. A unit that
// read too many or too few operand bytes would leave the operand cursor off, and the opcode cursor
// shows that every end byte was read.
TEST(Vm, CursorsEndExactlyAtTheEndsOfTheStreams) {
  tiny_song s({{envelope(0, 64, 64, 64, 128), send(96, local_port(3, 1)), oscillator(64, 64, 0, 128, 64, 128, kSine),
                filter(64, 64, kLow), mulp(), pan(64), delay(64, 64, 64, 64, 0, 1), outaux(64, 64)},
               {in(2), out(128)}},
              {}, 1, 1);
  std::vector<float> sound(4), sync(4);
  vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), vx::engine::reference);
  const vx::machine m = vx::run_vm();
  EXPECT_EQ(m.opcode_pos, s.opcodes.size());
  EXPECT_EQ(m.operand_pos, s.operands.size());
  EXPECT_EQ(m.left_behind, 0);

  // The built-in song is checked against its own tables in the same way.
  vx::begin_song(vx::builtin_song(), sound.data(), sync.data(), sync.size(), vx::engine::reference);
  const vx::machine b = vx::run_vm();
  EXPECT_EQ(b.opcode_pos, vx::kBuiltinPatchOpcodes.size());
  EXPECT_EQ(b.operand_pos, vx::kBuiltinPatchOperands.size());
  EXPECT_EQ(b.left_behind, 0);
}

TEST(Vm, EndByteWithBitZeroSetEndsTheProgram) {
  tiny_song s({{loadnote(), loadnote(), out(128)}, {loadnote(), loadnote(), out(128)}}, {}, 1, 1);
  // Index 3 follows voice 0's three unit opcodes. Each voice writes (-1, -1), so -2 on both
  // channels shows that voice 0 stopped at this byte and voice 1 then ran its own program.
  s.opcodes[3] = 0x01;  // voice 0's end byte
  const rendering r = render(s.song, vx::engine::reference);
  EXPECT_EQ(r.sound[0], -2.0f);
  EXPECT_EQ(r.sound[1], -2.0f);
}

// The envelope has five parameter bytes, so port 4 (gain) is the last one the transform reads and
// consumes, and port 5 lies past them.
TEST(Vm, PortsAreConsumedOnlyBelowTheTransformCount) {
  // Each frame the send adds -0.5 into ports 4 (gain) and 5 (none) of the envelope in unit 0.
  tiny_song s({{envelope(0, 64, 64, 64, 64), pop(), loadnote(), send(96, local_port(0, 4)),
                send(96, local_port(0, 5) + kConsume)}},
              {}, 1, 3);
  // The first send leaves loadnote's -1 on the stack for the second send, which consumes it.
  std::vector<float> sound(8), sync(4);
  vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), vx::engine::reference);
  vx::render_rows(3);
  EXPECT_EQ(work_word(0, 0, 8 + 4), -0.5f);  // consumed every frame, then sent again
  EXPECT_EQ(work_word(0, 0, 8 + 5), -1.5f);  // never consumed: three frames add up
  EXPECT_EQ(state_word(vx::voice_offset(0) + vx::kParamsFloat + 4), 0.0f);  // gain 0.5 − 0.5
}

TEST(Vm, UnitsUseTheBlocksAfterTheVoiceHeader) {
  tiny_song s({{oscillator(64, 64, 0, 128, 64, 128, kSine), oscillator(64, 64, 0, 128, 64, 128, kSine), out(128)}},
              {{81}}, 1, 1);
  render(s.song, vx::engine::reference);
  // Note 81 makes the oscillators write state. The byte offsets in the comments count four bytes
  // per float, and the first block after the voice offset is the voice header, so unit 0 starts at
  // float 16.
  EXPECT_NE(state_word(vx::voice_offset(0) + 16), 0.0f);  // unit 0 at offset 64
  EXPECT_NE(state_word(vx::voice_offset(0) + 32), 0.0f);  // unit 1 at offset 128
  EXPECT_EQ(state_word(vx::voice_offset(0) + 48), 0.0f);  // out keeps no state
}

TEST(Vm, VoiceResetClearsFromOffset8ToTheEndOfTheVoiceOnly) {
  tiny_song s({{loadnote(), pop()}, {loadnote(), pop()}}, {{1, 52}, {1, 1}}, 1, 2);
  std::vector<float> sound(8), sync(4);
  vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), vx::engine::reference);
  vx::render_rows(1);
  // The marked range starts at the outputs block and runs eight floats past voice_offset(2), so it
  // covers words before, inside and after voice 0.
  const std::size_t first = vx::kOutputsFloat, last = vx::voice_offset(2) + 8;
  const std::span<float> object = vx::state_words_for_tests();
  // Each word holds its own index, so any word the reset leaves alone still shows it.
  for (std::size_t i = first; i < last; ++i) object[i] = float(i);
  // Row 1 gives voice 0 note 52, which resets it. Voice 1's track holds, so voice 1 must stay
  // untouched.
  vx::update_voices(1);
  EXPECT_EQ(vx::load_int(&state_word(vx::voice_offset(0) + vx::kNoteWord)), 52);
  EXPECT_EQ(vx::load_int(&state_word(vx::voice_offset(0) + vx::kSustainWord)), 52);
  for (std::size_t i = first; i < last; ++i) {
    if (i == vx::voice_offset(0) + vx::kNoteWord || i == vx::voice_offset(0) + vx::kSustainWord) continue;
    // Float 2 is byte offset 8. Words 0 and 1 of voice 0 keep their marks, and so does everything
    // outside voice 0.
    const bool cleared = i >= vx::voice_offset(0) + 2 && i < vx::voice_offset(1);
    ASSERT_EQ(state_word(i), cleared ? 0.0f : float(i)) << "word " << i;
  }
}

// A patch outside the limits gives defined values on the interpreter, in every frame; the fast
// engine does not decode it but leaves it to the interpreter.
TEST(Vm, PatchesOutsideTheLimitsStaySafeAndGoToTheInterpreter) {
  struct bad_case {
    const char* what;
    std::vector<unit> program;
    float left, right;
  };
  const bad_case cases[] = {
      {"oscillator without a waveform bit", {oscillator(64, 64, 0, 128, 64, 128, 0), loadnote(), out(128)}, -1.0f, 0.0f},
      {"oscillator with two waveform bits", {oscillator(64, 64, 0, 128, 64, 128, kSine | kPulse), loadnote(), out(128)}, -1.0f, 0.0f},
      {"channel byte 1 pushes silence", {loadnote(), pan(64), outaux(0, 128), in(1), out(128)}, 0.0f, 0.0f},
      {"stack underflow reads zeros", {mulp(), pan(64), addp(), out(128)}, 0.0f, 0.0f},
      {"stack overflow drops values", {loadnote(), loadnote(), loadnote(), loadnote(), loadnote(), loadnote(), loadnote(),
                                       loadnote(), loadnote(), out(128)}, -1.0f, -1.0f},
      {"values left on the stack stay in their voice", {loadnote(), loadnote(), loadnote(), out(128)}, -1.0f, -1.0f},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each bad program is followed by a second voice that only pushes and pops. The two one-frame
    // rows show that the same values hold in the next frame too.
    tiny_song s({c.program, {loadnote(), pop()}}, {}, 1, 2);
    const rendering r = render(s.song, vx::engine::reference);
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(r.sound[2 * frame], c.left) << "frame " << frame;
      EXPECT_EQ(r.sound[2 * frame + 1], c.right) << "frame " << frame;
    }
    // The fast engine runs here only to show which frame path it picks.
    render(s.song, vx::engine::fast);
    EXPECT_EQ(vx::song_frame_path(), vx::frame_path::interpreter);
  }
}
