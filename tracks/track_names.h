// The names of the keyframe tracks in uniform-slot order: track i lands in slot i + 1. The keys
// file names its tracks with them, and the shader reads its slots by them.
#pragma once
#include <array>
#include <string_view>

#include "common/show_constants.h"

namespace tracks {

inline constexpr std::array<std::string_view, show::kTrackCount> kTrackNames = {
    "cam#x",       "cam#y",        "cam#yz",      "cam#xz",     "fracselect", "height",      "zoom",
    "julia#cx",    "julia#cy",     "henge#shift", "henge#rot",  "henge#height", "henge#color", "dof#depth",
    "dof#blur",    "light#x",      "light#y",     "color#r",    "color#g",    "color#b",     "color#mult",
    "color#fade",  "kale#scale",   "kale#rot",    "kale#height", "kale#color", "fog",         "cam#xy",
};

// Index of the track with this name, or -1.
constexpr int track_index(std::string_view name) {
  for (int i = 0; i < show::kTrackCount; ++i)
    if (kTrackNames[std::size_t(i)] == name) return i;
  return -1;
}

}  // namespace tracks
