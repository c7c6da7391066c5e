// FNV-1a, 64 bits: the digest of the song's buffers (which the web page reports) and of the
// frames that the tests pin.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

inline std::uint64_t fnv1a(std::span<const std::byte> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::byte b : bytes) h = (h ^ std::uint64_t(b)) * 0x100000001b3ull;
  return h;
}
