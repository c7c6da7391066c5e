// The names of the uniform block's slots (laid out in common/show_constants.h): the row
// position, the keyframe tracks, the music's sync record. The keys file
// names its tracks with them, the shader reads its slots by them (a #define per slot, inserted
// where the shader asks), and C++ finds a slot by name at compile time.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "common/show_constants.h"

namespace tracks {

inline constexpr std::array<std::string_view, show::kKeyframeTracks> kTrackNames = {
    "cam#x",       "cam#y",        "cam#yz",      "cam#xz",     "fracselect", "height",      "zoom",
    "julia#cx",    "julia#cy",     "henge#shift", "henge#rot",  "henge#height", "henge#color", "dof#depth",
    "dof#blur",    "light#x",      "light#y",     "color#r",    "color#g",    "color#b",     "color#mult",
    "color#fade",  "kale#scale",   "kale#rot",    "kale#height", "kale#color", "fog",         "cam#xy",
};

// The sync record's signals, in slot order from show::kSyncSlot.
inline constexpr std::array<std::string_view, show::kSyncUnits> kSyncNames = {"light", "jitter", "height", "unused"};

using show::kRowSlot;
// The slot of track `track` (0 to 27).
constexpr int slot_of_track(int track) { return show::kFirstTrackSlot + track; }

// Index of the track with this name, or -1.
constexpr int track_index(std::string_view name) {
  for (int i = 0; i < show::kKeyframeTracks; ++i)
    if (kTrackNames[std::size_t(i)] == name) return i;
  return -1;
}

// The slot of a track or of a sync signal, by name; an unknown name does not compile.
consteval int track_slot(std::string_view name) {
  const int i = track_index(name);
  if (i < 0) throw "no track of that name";
  return slot_of_track(i);
}
consteval int sync_slot(std::string_view name) {
  for (int i = 0; i < show::kSyncUnits; ++i)
    if (kSyncNames[std::size_t(i)] == name) return show::kSyncSlot + i;
  throw "no sync signal of that name";
}

// A slot's name in GLSL: capitals, '_' for '#'; the sync signals with SYNC_ before them.
inline std::string glsl_slot_name(std::string_view prefix, std::string_view name) {
  std::string glsl(prefix);
  for (char c : name) glsl += c == '#' ? '_' : char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return glsl;
}

// "#define SLOT_COUNT N", the block's size for its declaration, then one "#define NAME slot[N]"
// line per slot: ROW, the tracks, the sync signals.
inline std::string glsl_slot_defines() {
  const auto line = [](const std::string& name, int slot) {
    return "#define " + name + " slot[" + std::to_string(slot) + "]\n";
  };
  std::string text = "#define SLOT_COUNT " + std::to_string(show::kUniformSlots) + "\n";
  text += line("ROW", kRowSlot);
  for (int i = 0; i < show::kKeyframeTracks; ++i)
    text += line(glsl_slot_name("", kTrackNames[std::size_t(i)]), slot_of_track(i));
  for (int i = 0; i < show::kSyncUnits; ++i)
    text += line(glsl_slot_name("SYNC_", kSyncNames[std::size_t(i)]), show::kSyncSlot + i);
  return text;
}

}  // namespace tracks
