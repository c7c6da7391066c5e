// Digests (FNV-1a, 64 bits) of the rendered song's sound and sync buffer, checked by
// song_render_test. Regenerate after an intended change of the synthesizer or the song:
//   cmake --build build --target song_render_test && build/tests/song/song_render_test
// and copy the two lines it prints here.
#pragma once
#include <cstdint>

namespace song_test {
inline constexpr std::uint64_t kSoundDigest = 0x727725290b6f3994ull;
inline constexpr std::uint64_t kSyncDigest = 0x8db77211c4c80d46ull;
}  // namespace song_test
