// What a resting voice still has to compute. Once a voice's envelopes rest at level 0 (and,
// one step further, its filters and delays fed by them rest at exact zero), most of its units
// can only produce zeros whose sign reaches nothing that is stored; such a unit only pushes
// +0. The plan of each rest level lists which units still run, found by following the zeros
// forward through the program and the demands of the stored results backward.
#pragma once
#include <cstdint>

#include "synth/patch_decode.h"

namespace vx {

enum unit_mode : std::uint8_t {
  kRun,        // computed as usual
  kZero,       // its inputs popped, +0 pushed for each output; state and ports untouched
  kNoiseStep,  // a noise unit whose value is not needed: only the shared noise state advances
};

// Rest levels, each implying the ones before it.
enum rest_level : std::uint8_t {
  kAwake = 0,
  kEnvelopesRest = 1,  // every envelope at level 0 in sustain, release or done
  kFiltersRest = 2,    // and the filters fed by their zeros hold exact zeros
  kDelaysRest = 3,     // and the delays fed by those zeros hold only zeros
};
inline constexpr int kRestLevels = 4;

struct voice_plan {
  bool sleeps = false;  // the voice has envelopes whose rest silences something
  unit_mode mode[kRestLevels][kUnitsPerVoice] = {};
  // Units (indices within the voice) that must rest for each level to hold.
  std::uint8_t rest_units[kRestLevels][kUnitsPerVoice] = {};
  std::uint8_t rest_count[kRestLevels] = {};
};

void plan_voice(const decoded_patch& patch, int voice, voice_plan& out);

}  // namespace vx
