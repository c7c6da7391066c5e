// The song built into the show, seen through the synthesizer's song description.
#include "synth/song.h"
#include "synth/builtin_song_tables.h"

namespace vx {

const vx::song& builtin_song() { return kBuiltinSong; }

}  // namespace vx
