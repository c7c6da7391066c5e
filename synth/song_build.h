// Compile-time helpers that spell the song's data readably: one function per unit type that
// yields the unit's opcode byte and operand bytes, send-target words, and a parser for pattern
// rows written as text. synth/song_tables.h assembles the song's tables from them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/show_constants.h"

namespace song_build {

// One unit of an instrument program: its opcode byte, then its operand bytes (the transformed
// parameter bytes first, then the raw bytes the unit reads itself).
struct Unit {
  std::uint8_t opcode;
  std::uint8_t operand_count;
  std::array<std::uint8_t, 8> operands;
};

constexpr std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

// Oscillator flags byte
inline constexpr int kSine = 0x40;
inline constexpr int kTrisaw = 0x20;
inline constexpr int kPulse = 0x10;
inline constexpr int kLfo = 0x08;
// Filter flags byte
inline constexpr int kLowPass = 0x40;
inline constexpr int kBandPass = 0x20;
inline constexpr int kHighPass = 0x10;

// Send target words: port `port` of unit `unit` in the sending voice, or in voice `voice`.
// Adding kConsume makes the send remove its input from the signal stack.
inline constexpr int kConsume = 0x0008;
constexpr int local_port(int unit, int port) { return 16 * (unit + 1) + port; }
constexpr int global_port(int voice, int unit, int port) {
  return 0x8000 + 1024 * voice + 16 * (unit + 2) + port;
}

// Channel byte of the in unit that reads (and clears) the aux pair.
inline constexpr int kAuxPair = 2;

constexpr Unit envelope(int attack, int decay, int sustain, int release, int gain) {
  return {0x02, 5, {byte(attack), byte(decay), byte(sustain), byte(release), byte(gain)}};
}
constexpr Unit send(int amount, int target) {
  return {0x04, 3, {byte(amount), byte(target & 0xFF), byte(target >> 8)}};
}
constexpr Unit oscillator(int transpose, int detune, int phase, int color, int shape, int gain,
                          int flags) {
  return {0x06, 7,
          {byte(transpose), byte(detune), byte(phase), byte(color), byte(shape), byte(gain),
           byte(flags)}};
}
constexpr Unit mulp() { return {0x08, 0, {}}; }
constexpr Unit noise(int shape, int gain) { return {0x0A, 2, {byte(shape), byte(gain)}}; }
constexpr Unit filter(int frequency, int resonance, int flags) {
  return {0x0C, 3, {byte(frequency), byte(resonance), byte(flags)}};
}
constexpr Unit addp() { return {0x0E, 0, {}}; }
constexpr Unit pan(int panning) { return {0x10, 1, {byte(panning)}}; }
constexpr Unit outaux(int outgain, int auxgain) {
  return {0x13, 2, {byte(outgain), byte(auxgain)}};
}
// `lines` lines per channel, stored as the count byte 2 × lines − 1.
constexpr Unit delay(int pregain, int dry, int feedback, int damp, int first_length, int lines) {
  return {0x15, 6,
          {byte(pregain), byte(dry), byte(feedback), byte(damp), byte(first_length),
           byte(2 * lines - 1)}};
}
constexpr Unit sync() { return {0x16, 0, {}}; }
constexpr Unit pop() { return {0x18, 0, {}}; }
constexpr Unit loadnote() { return {0x1A, 0, {}}; }
constexpr Unit in(int channel) { return {0x1D, 1, {byte(channel)}}; }
constexpr Unit out(int gain) { return {0x1F, 1, {byte(gain)}}; }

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
inline constexpr std::uint8_t kRelease = 0;
inline constexpr std::uint8_t kHold = 1;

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
      p[row++] = c == '-' ? kRelease : kHold;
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
