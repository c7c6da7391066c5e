// Digests (FNV-1a, 64 bits) of the rendered song's sound and sync buffer, checked by
// song_render_test and by the web build's song test, which reads them from the JSON file that
// the build writes from this header (song_digest_json). After an intended change of the
// synthesizer or the song, scripts/renew_digests.sh renews them with the other golden digests.
#pragma once
#include <cstdint>
#include <span>

#include "common/fnv1a.h"

namespace song_test {

// The digest of a float block's bytes.
inline std::uint64_t digest(std::span<const float> floats) { return fnv1a(std::as_bytes(floats)); }

inline constexpr std::uint64_t kSoundDigest = 0x727725290b6f3994ull;
inline constexpr std::uint64_t kSyncDigest = 0x8db77211c4c80d46ull;
}  // namespace song_test
