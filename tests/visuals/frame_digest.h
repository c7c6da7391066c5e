// Digests (FNV-1a, 64 bits) of the credit image at 1920×1080 and 64×36 and of small frames of
// the show, checked by frame_digest_test. Regenerate after an intended change of the picture:
//   cmake --build build --target frame_digest_test && build/tests/visuals/frame_digest_test
// and copy the lines it prints here.
#pragma once
#include <cstdint>

namespace frame_test {
inline constexpr std::uint64_t kCreditDigests[] = {0xa7a3d75970e7ab09ull, 0xa383a4687d80ba61ull};
inline constexpr std::uint64_t kFrameDigests[] = {
    0x9a02de9048308b25ull,
    0x9a02de9048308b25ull,
    0x41b21d8d41d09d4eull,
    0xc8d87010ffaf1e6eull,
    0x15599b980dc72853ull,
    0x304a96e0177581d3ull,
    0x3aa594b76bca36e2ull,
    0x8159c5b0eea3a912ull,
    0x3e2c10d8b7146425ull,
    0x1b2436095b43d932ull,
};
}  // namespace frame_test
