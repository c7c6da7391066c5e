// The song built into the show, seen through the synthesizer's song description.
#include "synth/song.h"
#include "synth/song_tables.h"

const vx_song& vx_builtin_song() {
  static const vx_song song{vx_patch_opcodes, vx_patch_operands, vx_delay_times, vx_tracks, vx_patterns};
  return song;
}
