// The fast engines' own state: the decoded patch with the rest plans of its voices, each
// voice's rest level, the kernels' caches and what is known about the delay lines.
#pragma once
#include <cstdint>

#include "synth/patch_decode.h"
#include "synth/sleep_plan.h"
#include "synth/unit_kernels.h"

namespace vx {

struct delay_track {
  float* record[2][kMaxDelayLines];
  float* dc[2];
  std::int64_t last_nonzero;  // the last frame that wrote a non-zero sample into one of its rings
};

struct fast_state {
  decoded_patch patch;
  voice_plan plans[kVoiceSlots];
  std::uint8_t level[kVoiceSlots];
  kernel::envelope_cache envelopes[kMaxUnits];
  kernel::oscillator_cache oscillators[kMaxUnits];
  delay_track delays[kMaxUnits];
};

extern fast_state fast;

// Rest levels are raised only at frames n with (n & kRestCheckMask) == 0, by both fast paths, so
// that the cost of the check is spread over 32 frames. A level raised later than it could be
// only runs more units than needed; a level once reached holds until a new note resets the voice.
inline constexpr std::uint32_t kRestCheckMask = 31;

// Raises voice v's rest level as far as its state allows at the start of frame n.
void update_level(int v, std::uint32_t n);

// The delay unit's two channels at frame n, its lines in dt.
inline void delay_unit(delay_track& dt, const decoded_unit& u, const float* p, double& left, double& right,
                       std::uint32_t n) {
  std::uint32_t written = 0;
  kernel::delay_stereo([&](int c, int i) { return dt.record[c][i]; }, u.lengths, u.lines, dt.dc, p, right, left, n,
                       written);
  if (written != 0) dt.last_nonzero = n;
}

}  // namespace vx
