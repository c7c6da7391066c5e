// The opcode table: every fact about an opcode that a reader of the patch streams needs (the
// parameter bytes the virtual machine transforms, the raw operand bytes the unit reads itself,
// the values it takes from and leaves on the signal stack, whether its opcode byte carries the
// stereo flag, how it takes part in the plan of a resting voice), the flags bytes of the
// oscillator and the filter, the signal stack's capacity and the delay's line count from its
// count byte. The interpreter, the fast engine's decoder,
// the song check, the song's builders and the tests all read these facts from here.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace vx {

inline constexpr int kStackSize = 8;  // signal stack capacity

enum opcode : std::uint8_t {
  kEnvelope = 1, kSend, kOscillator, kMulp, kNoise, kFilter, kAddp, kPan, kOutaux, kDelay,
  kSync, kPop, kLoadnote, kIn, kOut,
};

// Rest levels of a voice (sleep_plan.h), each implying the ones before it.
enum rest_level : std::uint8_t {
  kAwake = 0,
  kEnvelopesRest = 1,  // every envelope at level 0 in sustain, release or done
  kFiltersRest = 2,    // and the filters fed by their zeros rest (give +0 and keep their state)
  kDelaysRest = 3,     // and the delays fed by those zeros hold only zeros
};
inline constexpr int kRestLevels = 4;

// How a unit takes part in the plan of a resting voice (sleep_plan.h says why each holds).
enum class zeros : std::uint8_t {  // what its results are when its inputs are zeros
  unknown,     // never known to be zeros
  product,     // a zero when either input is one; +0 when both are +0
  sum,         // a zero when both inputs are; +0 when both are +0
  each,        // every result a zero when its input is one
  passed,      // it leaves its input on the stack as it was
  rest_any,    // once the unit rests, a zero of either sign
  rest_plus,   // once the unit rests, which takes zeros as inputs, +0
};
enum class runs : std::uint8_t {  // when a resting voice must still run it
  for_results,     // where one of its results is needed
  noise_step,      // the same; where not, the shared noise state still advances
  accumulates,     // adds into ports or outputs: where an input is not a zero and its target runs
  always,          // what it stores always matters (a sync record, the in unit's cleared pair)
  never,           // it only drops its input
  unless_resting,  // it keeps a state of its own: always, except while it rests
};
enum class input_need : std::uint8_t {  // how exactly its inputs must be computed when it runs
  none,             // not at all
  as_results,       // as exactly as its results are needed
  zero_sign_free,   // exactly, except for the sign of a zero
  exact,            // exactly
  feedback_signed,  // as zero_sign_free while its feedback is positive and unmodulated, else exact
};

// What a unit's raw operand bytes hold, as the song file spells them (synth/song_text.h).
enum class raw_operands : std::uint8_t {
  none,
  send_target,       // 2 bytes: the target word (`to=`)
  waveform,          // 1 byte: the oscillator's flags (`wave=`)
  filter_outputs,    // 1 byte: the filter's flags (`outputs=`)
  delay_lines,       // 2 bytes: the first delay length's index (`length=`) and the count byte (`lines=`)
  channel,           // 1 byte: the pair the in unit reads (`channel=`)
};
constexpr int raw_operand_bytes(raw_operands r) {
  switch (r) {
    case raw_operands::none: return 0;
    case raw_operands::send_target: return 2;
    case raw_operands::waveform: return 1;
    case raw_operands::filter_outputs: return 1;
    case raw_operands::delay_lines: return 2;
    case raw_operands::channel: return 1;
  }
  return -1;
}

struct opcode_info {
  opcode op;                 // the row's own opcode, so that a row cannot land on another's number
  std::uint8_t transformed;  // parameter bytes, transformed by the virtual machine into p0, p1, ...
  std::uint8_t raw;          // operand bytes after them that the unit reads itself
  std::uint8_t pops;         // values it takes from the signal stack
  std::uint8_t pushes;       // values it leaves there (a send that consumes its input leaves none)
  bool stereo;               // works on a pair: its opcode byte has the stereo flag (bit 0) set
  rest_level rests_from;     // the voice's rest level from which the unit itself can rest
  vx::zeros zeros;
  vx::runs runs;
  vx::input_need input_need;
  std::string_view name;     // the unit's name in the song file
  std::string_view params;   // the transformed parameters' names, in order, one space apart
  std::uint8_t send_ports;   // bit i set: a send may modulate parameter i
  raw_operands raw_kind;     // what the raw bytes hold
};

// Indexed by opcode number; entry 0 is the end byte of a program. A new unit is a new row here
// (synth/README.md, "Adding a unit").
inline constexpr auto kOpcodeTable = [] {
  using enum zeros;
  using enum runs;
  using enum input_need;
  return std::to_array<opcode_info>({
      // op  transformed raw pops pushes stereo  rests_from  zeros  runs  input_need
      //     name  parameters  send ports  raw operands
      {opcode(0), 0, 0, 0, 0, false, kAwake, unknown, never, none, "", "", 0, raw_operands::none},  // end of program
      {kEnvelope, 5, 0, 0, 1, false, kEnvelopesRest, rest_any, for_results, none,
       "envelope", "attack decay sustain release gain", 0b11111, raw_operands::none},
      {kSend, 1, 2, 1, 1, false, kAwake, passed, accumulates, zero_sign_free,
       "send", "amount", 0b1, raw_operands::send_target},
      // a send must not reach color or shape: they stay as the song check found them
      {kOscillator, 6, 1, 0, 1, false, kAwake, unknown, for_results, none,
       "oscillator", "transpose detune phase color shape gain", 0b100111, raw_operands::waveform},
      {kMulp, 0, 0, 2, 1, false, kAwake, product, for_results, as_results, "mulp", "", 0, raw_operands::none},
      {kNoise, 2, 0, 0, 1, false, kAwake, unknown, noise_step, none, "noise", "shape gain", 0b10, raw_operands::none},
      {kFilter, 2, 1, 1, 1, false, kFiltersRest, rest_plus, for_results, zero_sign_free,
       "filter", "frequency resonance", 0b11, raw_operands::filter_outputs},
      {kAddp, 0, 0, 2, 1, false, kAwake, sum, for_results, as_results, "addp", "", 0, raw_operands::none},
      {kPan, 1, 0, 1, 2, false, kAwake, each, for_results, as_results, "pan", "panning", 0b1, raw_operands::none},
      {kOutaux, 2, 0, 2, 0, true, kAwake, unknown, accumulates, zero_sign_free,
       "outaux", "outgain auxgain", 0b11, raw_operands::none},
      {kDelay, 4, 2, 2, 2, true, kDelaysRest, rest_plus, unless_resting, feedback_signed,
       "delay", "pregain dry feedback damp", 0b1111, raw_operands::delay_lines},
      {kSync, 0, 0, 1, 1, false, kAwake, passed, always, exact, "sync", "", 0, raw_operands::none},
      {kPop, 0, 0, 1, 0, false, kAwake, unknown, never, none, "pop", "", 0, raw_operands::none},
      {kLoadnote, 0, 0, 0, 1, false, kAwake, unknown, for_results, none, "loadnote", "", 0, raw_operands::none},
      {kIn, 0, 1, 0, 2, true, kAwake, unknown, always, none, "in", "", 0, raw_operands::channel},
      {kOut, 1, 0, 2, 0, true, kAwake, unknown, accumulates, zero_sign_free, "out", "gain", 0b1, raw_operands::none},
  });
}();
inline constexpr int kOpcodes = int(kOpcodeTable.size()) - 1;

inline constexpr int kMaxParams = 6;  // the most parameters any unit has transformed
// A transformed parameter's byte: 0 to 128, which the virtual machine reads as 0 to 1.
inline constexpr int kParamMax = 128;

// The name of parameter i of opcode op (empty past the last).
constexpr std::string_view param_name(int op, int i) {
  std::string_view names = kOpcodeTable[op].params;
  for (; i > 0 && !names.empty(); --i) {
    const std::size_t space = names.find(' ');
    names = space == std::string_view::npos ? std::string_view{} : names.substr(space + 1);
  }
  return names.substr(0, names.find(' '));
}
// The index of opcode op's parameter called `name` among its operand bytes; -1 if it has none.
constexpr int param_index(int op, std::string_view name) {
  for (int i = 0; i < kOpcodeTable[op].transformed; ++i)
    if (param_name(op, i) == name) return i;
  return -1;
}
constexpr int param_names(int op) {
  int n = 0;
  while (!param_name(op, n).empty()) ++n;
  return n;
}
// Whether a send may modulate parameter i of opcode op.
constexpr bool send_may_reach(int op, int i) { return i < kOpcodeTable[op].transformed && (kOpcodeTable[op].send_ports >> i & 1); }

// The rows agree with their numbers and with each other: the rest columns fit the stack effects
// (a rule about zero inputs needs those inputs; a unit rests from a level exactly when its
// results at rest are given), and the raw bytes that readers take apart are where they expect.
consteval bool table_holds_together() {
  for (int op = 0; op <= kOpcodes; ++op) {
    const opcode_info& i = kOpcodeTable[op];
    if (i.op != op || i.transformed > kMaxParams || i.pops > 2 || i.pushes > 2) return false;
    if (op > 0 && i.transformed + i.raw + i.pops + i.pushes == 0) return false;
    if (param_names(op) != i.transformed || raw_operand_bytes(i.raw_kind) != i.raw) return false;
    if (i.send_ports >> i.transformed != 0 || (op > 0 && i.name.empty())) return false;
    for (int other = 0; other < op; ++other)
      if (kOpcodeTable[other].name == i.name) return false;  // the song file tells units by name
    const bool rests = i.zeros == zeros::rest_any || i.zeros == zeros::rest_plus;
    if (rests != (i.rests_from != kAwake)) return false;
    if (i.zeros == zeros::rest_any && i.pops != 0) return false;  // a rest that needs no zero inputs
    if (i.zeros == zeros::rest_plus && i.input_need != input_need::zero_sign_free &&
        i.input_need != input_need::feedback_signed)
      return false;  // +0 whatever the sign of its zero inputs
    if ((i.zeros == zeros::product || i.zeros == zeros::sum) && (i.pops != 2 || i.pushes != 1)) return false;
    if ((i.zeros == zeros::passed || i.zeros == zeros::each) && i.pops != 1) return false;
    if (i.runs == runs::unless_resting && !rests) return false;
    if ((i.input_need == input_need::none) != (i.pops == 0) && i.runs != runs::never) return false;
  }
  return kOpcodeTable[kSend].raw == 2 && kOpcodeTable[kDelay].raw == 2;  // target word; index, count
}
static_assert(table_holds_together());

// The opcode byte of a unit: opcode number × 2, plus the stereo flag of the pair units.
constexpr std::uint8_t opcode_byte(opcode op) { return std::uint8_t(op << 1 | int(kOpcodeTable[op].stereo)); }
constexpr int operand_bytes(int op) { return kOpcodeTable[op].transformed + kOpcodeTable[op].raw; }
// The index of opcode op's first raw byte among its operand bytes (after the transformed ones).
constexpr int raw_index(int op) { return kOpcodeTable[op].transformed; }

// Oscillator flags byte: exactly one waveform bit, and the lfo bit.
inline constexpr std::uint8_t kSine = 0x40, kTrisaw = 0x20, kPulse = 0x10, kWaveformBits = 0x70, kLfo = 0x08;
// Filter flags byte: the outputs summed into the result.
inline constexpr std::uint8_t kLowPass = 0x40, kBandPass = 0x20, kHighPass = 0x10, kFilterOutputBits = 0x70;

// The in unit's channel byte: the pair it reads (and clears).
inline constexpr std::uint8_t kMainPair = 0, kAuxPair = 2;

// Lines per channel from the delay's count byte k (signed): ceil(k/2) for 1..127, else 1;
// so a delay has 1 to kDelayLinesMax lines per channel.
inline constexpr int kDelayLinesMax = 64;
constexpr int delay_lines(std::uint8_t count_byte) {
  const int k = std::int8_t(count_byte);
  return k <= 0 ? 1 : (k + 1) / 2;
}
// The count byte that asks for `lines` lines per channel.
constexpr std::uint8_t delay_count_byte(int lines) { return std::uint8_t(2 * lines - 1); }
static_assert(delay_lines(delay_count_byte(1)) == 1 && delay_lines(delay_count_byte(8)) == 8);
static_assert(delay_lines(0) == 1 && delay_lines(0x80) == 1 && delay_lines(2) == 1 &&
              delay_lines(127) == kDelayLinesMax && delay_lines(delay_count_byte(kDelayLinesMax)) == kDelayLinesMax);

}  // namespace vx
