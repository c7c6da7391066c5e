// The keyframe block as built from tracks/keys.txt (by keysgen, at build time), its key count
// and sizes derived from it, and its keys decoded per track for whoever reads them by name.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/show_constants.h"
#include "tracks/keytracks_builtin.h"
#include "tracks/keytracks_format.h"
#include "tracks/slot_names.h"

namespace tracks {

inline constexpr int kKeyCount = kBuiltinKeyCount;  // keys of all tracks together
inline constexpr int kKeytracksBytes = block_bytes(kKeyCount);
static_assert(sizeof kBuiltinKeytracks == kKeytracksBytes);

using keytracks_block = std::array<std::uint8_t, kKeytracksBytes>;

inline constexpr keytracks_block keytracks_initial = [] {
  keytracks_block b{};
  for (int i = 0; i < kKeytracksBytes; ++i) b[std::size_t(i)] = kBuiltinKeytracks[i];
  return b;
}();

// The built-in keys in block order.
inline constexpr std::array<key, kKeyCount> kBuiltinKeys = [] {
  std::array<key, kKeyCount> keys{};
  for (int k = 0; k < kKeyCount; ++k)
    keys[std::size_t(k)] = {load_i16(&kBuiltinKeytracks[kDeltasOffset + 2 * k]),
                            key_type(kBuiltinKeytracks[types_offset(kKeyCount) + k]),
                            load_i16(&kBuiltinKeytracks[values_offset(kKeyCount) + 2 * k])};
  return keys;
}();

struct track {
  std::string_view name;
  std::span<const key> keys;
};

// The built-in tracks in slot order: track i lands in uniform slot i + 1.
inline constexpr std::array<track, show::kKeyframeTracks> kBuiltinTracks = [] {
  std::array<track, show::kKeyframeTracks> tracks{};
  for (int i = 0; i < show::kKeyframeTracks; ++i) {
    const int first = load_u16(&kBuiltinKeytracks[kCursorsOffset + 2 * i]);
    const int end = i + 1 < show::kKeyframeTracks ? load_u16(&kBuiltinKeytracks[kCursorsOffset + 2 * (i + 1)]) : kKeyCount;
    tracks[std::size_t(i)] = {kTrackNames[std::size_t(i)],
                              std::span<const key>(kBuiltinKeys).subspan(std::size_t(first), std::size_t(end - first))};
  }
  return tracks;
}();

}  // namespace tracks
