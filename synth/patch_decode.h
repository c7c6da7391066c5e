// The patch decoded once: one record per unit with its constant parameters, the ports that
// sends can reach, its raw operands and its place in synth_object; and the check that a patch
// is well formed (valid opcodes, operands, stack use, send targets, delay lines).
#pragma once
#include <cstdint>

#include "synth/song.h"
#include "synth/synth_object.h"

namespace vx {

inline constexpr int kMaxUnits = kVoiceSlots * kUnitsPerVoice;
inline constexpr int kMaxParams = 6;

enum opcode : std::uint8_t {
  kEnvelope = 1, kSend, kOscillator, kMulp, kNoise, kFilter, kAddp, kPan, kOutaux, kDelay,
  kSync, kPop, kLoadnote, kIn, kOut,
};

struct decoded_unit {
  std::uint8_t op = 0;
  std::uint8_t raw = 0;             // oscillator or filter flags byte, in channel byte
  std::uint8_t params = 0;          // transformed parameters
  std::uint8_t modulated = 0;       // bit i: some send reaches port i
  std::uint8_t pops = 0, pushes = 0;
  std::uint16_t word = 0;           // send target word
  float base[kMaxParams] = {};      // operand byte / 128
  float* work = nullptr;            // work area in synth_object
  float* target = nullptr;          // send target float
  int target_voice = -2;            // voice of a send's target unit (-1: outputs, -2: none)
  int target_unit = -1;             // index of that unit within its voice
  // Delay: per channel (0 right, 1 left) the lengths and the first line record.
  std::uint8_t lines = 0;
  std::uint16_t lengths[2][8] = {};
  std::uint16_t first_record[2] = {};
};

struct decoded_patch {
  bool well_formed = false;
  int voices = 0;
  int first[kVoiceSlots + 1] = {};  // units of voice v: first[v] .. first[v+1]-1
  decoded_unit units[kMaxUnits];
};

// Decodes the song's patch into out. out.well_formed tells whether every unit keeps to the
// limits the engine relies on; a patch that breaks any of them is left to the interpreter.
void decode_patch(const vx_song& song, decoded_patch& out);

}  // namespace vx
