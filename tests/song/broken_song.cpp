// Compiled (never built) by the song_check_compile_error test: the built-in song with
// instrument 13's last unit turned from pop into mulp, which finds one value where it needs
// two. The compiler must reject it naming the fault, instrument 13 and unit 8.
#include "synth/song_check.h"

namespace {

constexpr auto kBrokenOpcodes = [] {
  auto opcodes = vx_patch_opcodes;
  int voice = 0, unit = 0;
  for (auto& b : opcodes) {
    if ((b >> 1) == 0) {
      ++voice, unit = 0;
      continue;
    }
    if (voice == 13 && unit == 8) b = 0x08;
    ++unit;
  }
  return opcodes;
}();

constexpr song_check::Finding kFinding = song_check::check_song(
    {kBrokenOpcodes, vx_patch_operands, vx_delay_times, vx_tracks, vx_patterns});

static_assert(sizeof(song_check::song_table_fault<kFinding.fault, kFinding.instrument, kFinding.unit>) > 0);

}  // namespace
