// Digest (FNV-1a, 64 bits) of the keyframe block built from tracks/keys.txt, checked by
// keys_text_test. After an intended change of the keys, scripts/renew_digests.sh renews it with
// the other golden digests.
#pragma once
#include <cstdint>

namespace keys_test {
inline constexpr std::uint64_t kBlockDigest = 0xdde2d8f9c94ef15bull;
}  // namespace keys_test
