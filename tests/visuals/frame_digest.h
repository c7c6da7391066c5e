// Digests (FNV-1a, 64 bits) of the credit image at 1920×1080 and 64×36 and of small frames of
// the show, checked by frame_digest_test. After an intended change of the picture,
// scripts/renew_digests.sh renews them with the other golden digests.
#pragma once
#include <cstdint>

namespace frame_test {
inline constexpr std::uint64_t kCreditDigests[] = {0xa7a3d75970e7ab09ull, 0xa383a4687d80ba61ull};
inline constexpr std::uint64_t kFrameDigests[] = {
    0x9a02de9048308b25ull,  // row 0 scene
    0x9a02de9048308b25ull,  // row 0 presented
    0x41b21d8d41d09d4eull,  // row 134 scene
    0xc8d87010ffaf1e6eull,  // row 134 presented
    0x15599b980dc72853ull,  // row 402 scene
    0x304a96e0177581d3ull,  // row 402 presented
    0x3aa594b76bca36e2ull,  // row 671 scene
    0x8159c5b0eea3a912ull,  // row 671 presented
    0x3e2c10d8b7146425ull,  // row 1000.5 scene
    0x1b2436095b43d932ull,  // row 1000.5 presented
};
}  // namespace frame_test
