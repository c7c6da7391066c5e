// The song validation finds each kind of fault, at the instrument and unit where it lies, in
// small patches built for the purpose, and finds none in a well-formed one.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/synth/song_build.h"
#include "synth/patch_decode.h"
#include "synth/song_check.h"

namespace {

using song_build::addp;
using song_build::delay;
using song_build::envelope;
using song_build::filter;
using song_build::global_port;
using song_build::in;
using song_build::kLfo;
using song_build::kPulse;
using song_build::kSine;
using song_build::loadnote;
using song_build::local_port;
using song_build::mulp;
using song_build::noise;
using song_build::oscillator;
using song_build::outaux;
using song_build::pan;
using song_build::pop;
using song_build::send;
using song_build::sync;  // hides the C library's sync()
using song_build::patch_unit;
using song_check::fault_kind;
using song_check::finding;

struct Patch {
  std::vector<std::uint8_t> opcodes, operands;
};

Patch build(const std::vector<std::vector<patch_unit>>& programs) {
  song_build::patch_streams s = song_build::stream_vectors(programs);
  return {std::move(s.opcodes), std::move(s.operands)};
}

const std::vector<std::uint16_t> kTimes(32, 100);
const std::vector<std::uint8_t> kSilentOrder(show::kMusicTracks * show::kOrderPositions, 0);
const std::vector<std::uint8_t> kPatterns(16, 0);

finding check(const Patch& p, int voices, int line_records = 2,
              const std::vector<std::uint8_t>& tracks = kSilentOrder) {
  vx::song s{p.opcodes, p.operands, kTimes, tracks, kPatterns};
  s.voices = voices;
  return song_check::check_song(s, line_records);
}

// A well-formed voice: a tone through a delay into the outputs, with the four sync units.
const std::vector<patch_unit> kGood = {
    envelope(0, 64, 0, 64, 128), sync(), sync(), sync(), sync(),
    oscillator(64, 64, 0, 128, 64, 128, kSine), mulp(), pan(64),
    delay(64, 64, 64, 64, 0, 1), outaux(64, 0),
};

std::vector<patch_unit> with(std::vector<patch_unit> base, std::size_t at, patch_unit u) {
  base.insert(base.begin() + std::ptrdiff_t(at), u);
  return base;
}

// A send that names its target gets the word of that unit's port wherever the unit stands, in
// its own voice or another; a name that no unit or two units of the target program have is
// refused (at compile time this stops the build).
TEST(SongBuild, NamedSendTargetsFollowTheirUnit) {
  using song_build::port_of;
  const patch_unit amp = envelope(0, 64, 0, 64, 128).as("amp");
  struct Case {
    const char* what;
    std::vector<std::vector<patch_unit>> programs;
    int word;
  } const cases[] = {
      {"local", {{amp, send(64, port_of("amp", 4)), pop()}}, local_port(0, 4)},
      {"local, after an inserted unit", {{loadnote(), pop(), amp, send(64, port_of("amp", 4, song_build::kConsume))}},
       local_port(2, 4) | song_build::kConsume},
      {"global", {{loadnote(), amp, pop(), pop()}, {loadnote(), send(64, port_of(0, "amp", 1)), pop()}},
       global_port(0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Patch p = build(c.programs);
    ASSERT_GE(p.operands.size(), 3u);
    const std::size_t at = p.operands.size() - 2;  // the send is the last unit with operands
    EXPECT_EQ(p.operands[at] | p.operands[at + 1] << 8, c.word);
  }
  EXPECT_ANY_THROW(build({{amp, send(64, port_of("gain", 4)), pop()}}));
  EXPECT_ANY_THROW(build({{amp, amp, send(64, port_of("amp", 4)), pop(), pop()}}));
}

TEST(SongCheck, WellFormedPatchesPass) {
  EXPECT_EQ(check(build({kGood}), 1), finding{});
  // The bounds a unit's operands may reach: waveshaper shapes 1 and 127, both in channels.
  const std::vector<std::pair<const char*, patch_unit>> edges = {
      {"noise shape 1", noise(1, 64)},
      {"noise shape 127", noise(127, 64)},
      {"oscillator shape 1", oscillator(64, 64, 0, 128, 1, 128, kSine)},
      {"oscillator shape 127", oscillator(64, 64, 0, 128, 127, 128, kSine)},
  };
  for (const auto& [what, u] : edges) {
    std::vector<patch_unit> p = kGood;
    p.insert(p.begin() + 7, {u, addp()});  // after the tone's mulp, mixed into it
    EXPECT_EQ(check(build({p}), 1), finding{}) << what;
  }
  for (const int channel : {song_build::kMainPair, song_build::kAuxPair}) {
    std::vector<patch_unit> p = kGood;
    p.insert(p.end(), {song_build::in(channel), outaux(64, 0)});
    EXPECT_EQ(check(build({p}), 1), finding{}) << "in channel " << channel;
  }
  for (int i = 0; i < 4; ++i)  // sends into the output and aux pairs
    EXPECT_EQ(check(build({with(kGood, 1, send(64, vx::output_port(i)))}), 1), finding{}) << "outputs[" << i << "]";
}

struct Case {
  const char* name;
  std::vector<std::vector<patch_unit>> programs;
  finding expected;
};

patch_unit flip_stereo_flag(patch_unit u) {
  u.opcode ^= 1;
  return u;
}

TEST(SongCheck, FindsUnitFaults) {
  const patch_unit note = loadnote();
  const std::vector<Case> cases = {
      {"stack underflow", {with(kGood, 0, mulp())}, {fault_kind::stack_underflow, 0, 0}},
      {"stack overflow", {{note, note, note, note, note, note, note, note, note}}, {fault_kind::stack_overflow, 0, 8}},
      {"stack left full", {kGood, {note}}, {fault_kind::stack_not_empty, 1, 0}},
      {"unknown opcode", {with(kGood, 3, patch_unit{(vx::kOpcodes + 1) << 1, 0, {}})}, {fault_kind::unknown_opcode, 0, 3}},
      {"stereo flag on pan", {with(kGood, 8, flip_stereo_flag(pan(64)))}, {fault_kind::stereo_flag, 0, 8}},
      {"stereo flag missing", {with(kGood, 10, flip_stereo_flag(outaux(64, 0)))}, {fault_kind::stereo_flag, 0, 10}},
      {"parameter above one", {with(kGood, 1, envelope(0, 0, 0, 0, 129))}, {fault_kind::parameter_above_one, 0, 1}},
      {"send into a voice header", {with(kGood, 1, send(64, 0x0002))}, {fault_kind::send_not_to_a_port, 0, 1}},
      {"send to a missing unit", {with(kGood, 1, send(64, local_port(11, 0)))}, {fault_kind::send_not_to_a_port, 0, 1}},
      {"send past the transform count", {with(kGood, 1, send(64, local_port(0, 5)))}, {fault_kind::send_port_not_consumed, 0, 1}},
      {"send to a unit without parameters", {with(kGood, 1, send(64, local_port(7, 0)))}, {fault_kind::send_port_not_consumed, 0, 1}},
      {"send to a color", {with(kGood, 1, send(64, local_port(6, 3)))}, {fault_kind::send_to_waveform, 0, 1}},
      {"send to a shape", {with(kGood, 1, send(64, local_port(6, 4)))}, {fault_kind::send_to_waveform, 0, 1}},
      {"send past the outputs", {with(kGood, 1, send(64, vx::output_port(4)))}, {fault_kind::send_not_to_a_port, 0, 1}},
      {"global send to a missing voice", {with(kGood, 1, send(64, global_port(1, 0, 0)))}, {fault_kind::send_not_to_a_port, 0, 1}},
      {"global send to a later voice", {with(kGood, 1, send(64, global_port(1, 1, 0))), {envelope(0, 0, 0, 0, 0), pop()}}, {fault_kind::send_port_not_consumed, 0, 1}},
      {"oscillator with two waveforms", {with(kGood, 6, oscillator(64, 64, 0, 128, 64, 128, kSine | kPulse))}, {fault_kind::oscillator_waveform, 0, 6}},
      {"oscillator without a waveform", {with(kGood, 6, oscillator(64, 64, 0, 128, 64, 128, kLfo))}, {fault_kind::oscillator_waveform, 0, 6}},
      {"sine of color 0", {with(kGood, 6, oscillator(64, 64, 0, 0, 64, 128, kSine))}, {fault_kind::waveform_color, 0, 6}},
      {"shape of 1", {with(kGood, 6, oscillator(64, 64, 0, 128, 128, 128, kSine))}, {fault_kind::waveshaper_shape, 0, 6}},
      {"noise shape of 0", {with(kGood, 6, noise(0, 64))}, {fault_kind::waveshaper_shape, 0, 6}},
      {"noise shape of 1", {with(kGood, 6, noise(128, 64))}, {fault_kind::waveshaper_shape, 0, 6}},
      {"oscillator shape of 0", {with(kGood, 6, oscillator(64, 64, 0, 128, 0, 128, kSine))}, {fault_kind::waveshaper_shape, 0, 6}},
      {"in on channel 3", {with(kGood, 10, in(3))}, {fault_kind::in_channel, 0, 10}},
      {"filter without an output", {with(kGood, 7, filter(64, 64, 0x08))}, {fault_kind::filter_output, 0, 7}},
      {"in on channel 1", {with(kGood, 10, in(1))}, {fault_kind::in_channel, 0, 10}},
  };
  for (const Case& c : cases) {
    const int voices = int(c.programs.size());
    EXPECT_EQ(check(build(c.programs), voices), c.expected) << c.name;
  }
}

// The song check and the fast engine's decoder read every target word alike: where the decoder
// finds no port of an existing unit below its transform count and no output word, the check
// finds a fault, and the reverse; the check alone also refuses sends into waveform operands.
TEST(SongCheck, AgreesWithTheFastEngineOnEverySendTarget) {
  const std::vector<std::vector<patch_unit>> programs = {kGood, {envelope(0, 0, 0, 0, 0), noise(64, 64), addp(), pop()}};
  const Patch p = build(programs);
  const vx::song song{p.opcodes, p.operands, kTimes, kSilentOrder, kPatterns, 2};
  const song_check::unit_map map = song_check::map_units(song);
  static vx::decoded_patch decoded;
  vx::decode_patch(song, decoded);
  ASSERT_TRUE(decoded.well_formed);
  int ports = 0;
  for (int v = 0; v < 2; ++v)
    for (int word = 0; word < 0x10000; ++word) {
      vx::decoded_unit u;
      u.word = std::uint16_t(word);
      const bool fast_takes = vx::decode_detail::locate_target(decoded, u, v);
      const fault_kind f = song_check::check_send_target(map, song, v, word);
      ports += fast_takes;
      if (f == fault_kind::send_to_waveform) {
        EXPECT_TRUE(fast_takes) << "word " << word << " from voice " << v;
      } else {
        ASSERT_EQ(fast_takes, f == fault_kind::none) << "word " << word << " from voice " << v;
      }
    }
  // 29 targets (4 output words, 18 ports in voice 0, 7 in voice 1), each named by a keeping and a
  // consuming word: globally from both voices (2 × 58), locally from voice 0 all 25 ports (50),
  // from voice 1 its own 7 (14).
  EXPECT_EQ(ports, 180);
}

TEST(SongCheck, FindsDelayFaults) {
  std::vector<patch_unit> far = kGood;
  far[8] = delay(64, 64, 64, 64, 31, 1);  // lengths 31 and 32: one past the table
  EXPECT_EQ(check(build({far}), 1), (finding{fault_kind::delay_lengths, 0, 8}));
  std::vector<patch_unit> eight = kGood;
  eight[8] = delay(64, 64, 64, 64, 16, 8);  // 16 + 2 x 8 = 32 is the last that fits
  EXPECT_EQ(check(build({eight}), 1, 16), finding{});
  // More line records than the workspace holds, and fewer.
  EXPECT_EQ(check(build({eight}), 1, 2), (finding{fault_kind::delay_line_records, 0, 8}));
  EXPECT_EQ(check(build({kGood}), 1, 4), (finding{fault_kind::delay_line_records, 0, -1}));
  // A count byte of 0 or a negative one means one line per channel.
  std::vector<patch_unit> zero = kGood;
  zero[8] = song_build::unit(vx::kDelay, {64, 64, 64, 64, 0, 0});
  EXPECT_EQ(check(build({zero}), 1), finding{});
}

TEST(SongCheck, FindsStreamFaults) {
  Patch p = build({kGood, {envelope(0, 0, 0, 0, 0), pop()}});
  EXPECT_EQ(check(p, 3), (finding{fault_kind::missing_programs, 2, 0}));
  EXPECT_EQ(check(p, 1), (finding{fault_kind::extra_opcode_bytes, 0, -1}));
  EXPECT_EQ(check(p, 33), (finding{fault_kind::too_many_voices, 32, -1}));
  Patch extra = build({kGood});
  extra.operands.push_back(0);
  EXPECT_EQ(check(extra, 1), (finding{fault_kind::extra_operand_bytes, 0, -1}));
  Patch shortened = build({kGood});
  shortened.operands.resize(shortened.operands.size() - 1);
  EXPECT_EQ(check(shortened, 1), (finding{fault_kind::operands_short, 0, 9}));
  std::vector<patch_unit> many;
  for (int i = 0; i < 32; ++i) many.push_back(loadnote()), many.push_back(pop());
  EXPECT_EQ(check(build({many}), 1), (finding{fault_kind::too_many_units, 0, 63}));
  std::vector<patch_unit> three_syncs = kGood;
  three_syncs.erase(three_syncs.begin() + 4);
  EXPECT_EQ(check(build({three_syncs}), 1), (finding{fault_kind::sync_units, 0, -1}));
}

TEST(SongCheck, FindsOrderEntriesWithoutPattern) {
  std::vector<std::uint8_t> tracks = kSilentOrder;
  tracks[show::kOrderPositions * 5 + 7] = 1;  // only pattern 0 exists
  EXPECT_EQ(check(build({kGood}), 1, 2, tracks), (finding{fault_kind::order_entry, 5, 7}));
}

}  // namespace
