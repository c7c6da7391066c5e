// Helpers that spell a patch in C++ for the tests' songs: one function per unit type that yields
// the unit's opcode byte and operand bytes, send targets named by the unit they reach, and the
// writer of the patch streams. The built-in song is written in synth/song.txt (song_text.h).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "synth/opcodes.h"
#include "synth/send_target.h"
#include "synth/song.h"

namespace song_build {

// A send's target named by the unit it reaches: port `port` of the unit called `unit` in the
// sending voice (voice -1) or in voice `voice`; the stream writer finds the unit's index.
struct named_target {
  std::string_view unit;
  int port = 0;
  int voice = -1;
  int consume = 0;  // kConsume, or 0
};

// One unit of an instrument program: its opcode byte, then its operand bytes (the transformed
// parameter bytes first, then the raw bytes the unit reads itself). A unit may have a name by
// which sends reach it, and a send may name its target instead of giving its word.
struct patch_unit {
  std::uint8_t opcode;
  std::uint8_t operand_count;
  std::array<std::uint8_t, 8> operands;
  std::string_view name{};
  named_target target{};

  // The same unit, named.
  constexpr patch_unit as(std::string_view unit_name) const {
    patch_unit u = *this;
    u.name = unit_name;
    return u;
  }
};

constexpr std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

// A unit of opcode `op` with its operand bytes, as many as the opcode table asks for (a wrong
// count is not a constant expression and stops the build).
constexpr patch_unit unit(vx::opcode op, std::initializer_list<int> operands) {
  if (int(operands.size()) != vx::operand_bytes(op)) throw "operand count differs from the opcode table";
  patch_unit u{vx::opcode_byte(op), std::uint8_t(operands.size()), {}};
  int i = 0;
  for (int b : operands) u.operands[i++] = byte(b);
  return u;
}

// Flags bytes of the oscillator and the filter.
using vx::kBandPass;
using vx::kHighPass;
using vx::kLfo;
using vx::kLowPass;
using vx::kPulse;
using vx::kSine;
using vx::kTrisaw;

// Send target words: port `port` of unit `unit` in the sending voice, or in voice `voice`.
// Adding kConsume makes the send remove its input from the signal stack.
inline constexpr int kConsume = vx::kSendConsume;
using vx::global_port;
using vx::local_port;

// Send targets by name: port `port` of the unit named `unit` in the sending voice, or in voice
// `voice`; `consume` is kConsume or 0.
constexpr named_target port_of(std::string_view unit, int port, int consume = 0) { return {unit, port, -1, consume}; }
constexpr named_target port_of(int voice, std::string_view unit, int port, int consume = 0) {
  return {unit, port, voice, consume};
}

// Channel bytes of the in unit.
using vx::kAuxPair;
using vx::kMainPair;

constexpr patch_unit envelope(int attack, int decay, int sustain, int release, int gain) {
  return unit(vx::kEnvelope, {attack, decay, sustain, release, gain});
}
constexpr patch_unit send(int amount, int target) { return unit(vx::kSend, {amount, target & 0xFF, target >> 8}); }
// A send to a named unit; its word is filled in when the streams are written.
constexpr patch_unit send(int amount, named_target target) {
  patch_unit u = send(amount, 0);
  u.target = target;
  return u;
}
constexpr patch_unit oscillator(int transpose, int detune, int phase, int color, int shape, int gain, int flags) {
  return unit(vx::kOscillator, {transpose, detune, phase, color, shape, gain, flags});
}
constexpr patch_unit mulp() { return unit(vx::kMulp, {}); }
constexpr patch_unit noise(int shape, int gain) { return unit(vx::kNoise, {shape, gain}); }
constexpr patch_unit filter(int frequency, int resonance, int flags) {
  return unit(vx::kFilter, {frequency, resonance, flags});
}
constexpr patch_unit addp() { return unit(vx::kAddp, {}); }
constexpr patch_unit pan(int panning) { return unit(vx::kPan, {panning}); }
constexpr patch_unit outaux(int outgain, int auxgain) { return unit(vx::kOutaux, {outgain, auxgain}); }
// `lines` lines per channel.
constexpr patch_unit delay(int pregain, int dry, int feedback, int damp, int first_length, int lines) {
  return unit(vx::kDelay, {pregain, dry, feedback, damp, first_length, vx::delay_count_byte(lines)});
}
constexpr patch_unit sync() { return unit(vx::kSync, {}); }
constexpr patch_unit pop() { return unit(vx::kPop, {}); }
constexpr patch_unit loadnote() { return unit(vx::kLoadnote, {}); }
constexpr patch_unit in(int channel) { return unit(vx::kIn, {channel}); }
constexpr patch_unit out(int gain) { return unit(vx::kOut, {gain}); }

using program = std::span<const patch_unit>;

// The index of the unit called `name` in a program; a name that is missing or used twice is not
// a constant expression and stops the build.
constexpr int unit_named(program units, std::string_view name) {
  int found = -1;
  for (int k = 0; k < int(units.size()); ++k)
    if (units[k].name == name) {
      if (found >= 0) throw "two units of a program have the same name";
      found = k;
    }
  if (found < 0) throw "a send names a unit that its target program does not have";
  return found;
}

// The target word of a send in program `voice`: its own word, or the named unit's port.
constexpr int target_word(std::span<const program> programs, int voice, const patch_unit& u) {
  const named_target& t = u.target;
  if (t.unit.empty()) return u.operands[1] | u.operands[2] << 8;
  if (t.voice < 0) return local_port(unit_named(programs[voice], t.unit), t.port) | t.consume;
  return global_port(t.voice, unit_named(programs[t.voice], t.unit), t.port) | t.consume;
}

// Writes the patch streams of the programs, one byte at a time: to opcode() each program's
// opcode bytes followed by its end byte, to operand() every unit's operand bytes in program
// order, with the target words of named sends filled in.
template <class OpcodeSink, class OperandSink>
constexpr void write_streams(std::span<const program> programs, OpcodeSink opcode, OperandSink operand) {
  for (int v = 0; v < int(programs.size()); ++v) {
    for (const patch_unit& u : programs[v]) {
      opcode(u.opcode);
      std::array<std::uint8_t, 8> bytes = u.operands;
      if (!u.target.unit.empty()) {
        const int word = target_word(programs, v, u);
        bytes[1] = byte(word);
        bytes[2] = byte(word >> 8);
      }
      for (int i = 0; i < u.operand_count; ++i) operand(bytes[i]);
    }
    opcode(0);
  }
}

// The two streams as vectors.
struct patch_streams {
  std::vector<std::uint8_t> opcodes, operands;
};
inline patch_streams stream_vectors(std::span<const std::vector<patch_unit>> programs) {
  std::vector<program> spans(programs.begin(), programs.end());
  patch_streams s;
  write_streams(spans, [&s](std::uint8_t b) { s.opcodes.push_back(b); }, [&s](std::uint8_t b) { s.operands.push_back(b); });
  return s;
}

}  // namespace song_build
