// Compile-time helpers that spell the song's data readably: one function per unit type that
// yields the unit's opcode byte and operand bytes, send-target words, and a parser for pattern
// rows written as text. synth/song_tables.h assembles the song's tables from them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "common/show_constants.h"
#include "synth/opcodes.h"
#include "synth/send_target.h"
#include "synth/song.h"

namespace song_build {

// One unit of an instrument program: its opcode byte, then its operand bytes (the transformed
// parameter bytes first, then the raw bytes the unit reads itself).
struct Unit {
  std::uint8_t opcode;
  std::uint8_t operand_count;
  std::array<std::uint8_t, 8> operands;
};

constexpr std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

// A unit of opcode `op` with its operand bytes, as many as the opcode table asks for (a wrong
// count is not a constant expression and stops the build).
constexpr Unit unit(vx::opcode op, std::initializer_list<int> operands) {
  if (int(operands.size()) != vx::operand_bytes(op)) throw "operand count differs from the opcode table";
  Unit u{vx::opcode_byte(op), std::uint8_t(operands.size()), {}};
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

// Channel byte of the in unit that reads (and clears) the aux pair.
inline constexpr int kAuxPair = 2;

constexpr Unit envelope(int attack, int decay, int sustain, int release, int gain) {
  return unit(vx::kEnvelope, {attack, decay, sustain, release, gain});
}
constexpr Unit send(int amount, int target) { return unit(vx::kSend, {amount, target & 0xFF, target >> 8}); }
constexpr Unit oscillator(int transpose, int detune, int phase, int color, int shape, int gain, int flags) {
  return unit(vx::kOscillator, {transpose, detune, phase, color, shape, gain, flags});
}
constexpr Unit mulp() { return unit(vx::kMulp, {}); }
constexpr Unit noise(int shape, int gain) { return unit(vx::kNoise, {shape, gain}); }
constexpr Unit filter(int frequency, int resonance, int flags) {
  return unit(vx::kFilter, {frequency, resonance, flags});
}
constexpr Unit addp() { return unit(vx::kAddp, {}); }
constexpr Unit pan(int panning) { return unit(vx::kPan, {panning}); }
constexpr Unit outaux(int outgain, int auxgain) { return unit(vx::kOutaux, {outgain, auxgain}); }
// `lines` lines per channel.
constexpr Unit delay(int pregain, int dry, int feedback, int damp, int first_length, int lines) {
  return unit(vx::kDelay, {pregain, dry, feedback, damp, first_length, vx::delay_count_byte(lines)});
}
constexpr Unit sync() { return unit(vx::kSync, {}); }
constexpr Unit pop() { return unit(vx::kPop, {}); }
constexpr Unit loadnote() { return unit(vx::kLoadnote, {}); }
constexpr Unit in(int channel) { return unit(vx::kIn, {channel}); }
constexpr Unit out(int gain) { return unit(vx::kOut, {gain}); }

using Program = std::span<const Unit>;

// The opcode stream: each program's opcode bytes followed by its end byte. Bytes beyond N are
// dropped and a short patch leaves zeros; the song check reports either.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> opcode_stream(std::span<const Program> programs) {
  std::array<std::uint8_t, N> out{};
  std::size_t n = 0;
  for (Program program : programs) {
    for (const Unit& u : program)
      if (n < N) out[n++] = u.opcode;
    if (n < N) out[n++] = 0;
  }
  return out;
}

// The operand stream: every unit's operand bytes in program order.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> operand_stream(std::span<const Program> programs) {
  std::array<std::uint8_t, N> out{};
  std::size_t n = 0;
  for (Program program : programs)
    for (const Unit& u : program)
      for (int i = 0; i < u.operand_count; ++i)
        if (n < N) out[n++] = u.operands[i];
  return out;
}

// Pattern rows written as text, one token per row: a note code, "|" to hold, "-" to release.
// A malformed row text is not a constant expression and stops the build.
using Pattern = std::array<std::uint8_t, show::kRowsPerPattern>;

constexpr Pattern pattern(std::string_view rows) {
  Pattern p{};
  int row = 0;
  std::size_t i = 0;
  while (i < rows.size()) {
    const char c = rows[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (row >= show::kRowsPerPattern) throw "pattern text has more than 16 rows";
    if (c == '-' || c == '|') {
      p[row++] = c == '-' ? vx::kNoteRelease : vx::kNoteHold;
      ++i;
      continue;
    }
    if (c < '0' || c > '9') throw "pattern text holds an unknown token";
    int code = 0;
    while (i < rows.size() && rows[i] >= '0' && rows[i] <= '9') code = code * 10 + (rows[i++] - '0');
    if (code < 2 || code > 255) throw "note code out of range";
    p[row++] = byte(code);
  }
  if (row != show::kRowsPerPattern) throw "pattern text has fewer than 16 rows";
  return p;
}

// One track's order list: the pattern number at every order position.
using OrderList = std::array<std::uint8_t, show::kOrderPositions>;

}  // namespace song_build
