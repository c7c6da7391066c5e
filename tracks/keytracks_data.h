// The keyframe block as built: the choreography packed into its 993 bytes at compile time,
// with the figures every track set must keep checked here.
#pragma once
#include <array>
#include <cstdint>

#include "common/show_constants.h"
#include "tracks/keytracks_format.h"
#include "tracks/track_keys.h"

namespace tracks {

using keytracks_block = std::array<std::uint8_t, show::kKeytracksBytes>;

constexpr keytracks_block pack_keytracks() {
  keytracks_block b{};
  int k = 0;
  for (int i = 0; i < show::kTrackCount; ++i) {
    store_u16(&b[kCursorsOffset + 2 * i], std::uint16_t(k));
    for (const key& e : kTracks[i].keys) {
      store_u16(&b[kDeltasOffset + 2 * k], std::uint16_t(e.delta));
      b[kTypesOffset + k] = e.type;
      store_u16(&b[kValuesOffset + 2 * k], std::uint16_t(e.value));
      ++k;
    }
  }
  // The trailing value after the last key stays 0.
  return b;
}

constexpr int count_keys() {
  int n = 0;
  for (const track& t : kTracks) n += int(t.keys.size());
  return n;
}

constexpr int count_keys_of_type(key_type type) {
  int n = 0;
  for (const track& t : kTracks)
    for (const key& e : t.keys) n += e.type == type;
  return n;
}

// Every track starts with a key, never stays on a key for less than 2 rows, and ends in a
// step key that holds for kHoldRows: the evaluator relies on it to end a track.
constexpr bool tracks_well_formed() {
  for (const track& t : kTracks) {
    if (t.keys.empty()) return false;
    for (const key& e : t.keys.first(t.keys.size() - 1))
      if (e.delta < 2 || e.type > kRamp) return false;
    if (t.keys.back().delta != kHoldRows || t.keys.back().type != kStep) return false;
  }
  return true;
}

static_assert(count_keys() == show::kKeyCount);
static_assert(count_keys_of_type(kStep) == 98);
static_assert(count_keys_of_type(kLinear) == 35);
static_assert(count_keys_of_type(kSmooth) == 54);
static_assert(tracks_well_formed());

inline constexpr keytracks_block keytracks_initial = pack_keytracks();

}  // namespace tracks
