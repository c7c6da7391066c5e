// The uniform block's slots: the row position, the keyframe tracks, the music's sync record.
// The list of the tracks' names below is the one list of the tracks: their count, and with it
// the block's layout, follow from it, so adding a track is adding its name (then its keys in
// the keys file, which keysgen requires, and its use in the shader). The keys file names its
// tracks with these names, the shader reads its slots by them (a #define per slot, inserted
// where the shader asks), and C++ finds a slot by name at compile time.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "common/show_constants.h"

namespace tracks {

inline constexpr auto kTrackNames = std::to_array<std::string_view>({
    "cam#x",       "cam#y",        "cam#yz",      "cam#xz",     "fracselect", "height",      "zoom",
    "julia#cx",    "julia#cy",     "henge#shift", "henge#rot",  "henge#height", "henge#color", "dof#depth",
    "dof#blur",    "light#x",      "light#y",     "color#r",    "color#g",    "color#b",     "color#mult",
    "color#fade",  "kale#scale",   "kale#rot",    "kale#height", "kale#color", "fog",         "cam#xy",
});

// A track's name is a word of the keys file and, in capitals, a GLSL name: lower-case letters,
// digits and '#' (not first or last, not twice in a row), starting with a letter; no two alike.
consteval bool track_names_well_formed() {
  for (std::size_t i = 0; i < kTrackNames.size(); ++i) {
    const std::string_view name = kTrackNames[i];
    if (name.empty() || !(name.front() >= 'a' && name.front() <= 'z') || name.back() == '#') return false;
    for (std::size_t c = 0; c < name.size(); ++c) {
      const char ch = name[c];
      if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '#')) return false;
      if (ch == '#' && name[c - 1] == '#') return false;
    }
    for (std::size_t j = 0; j < i; ++j)
      if (kTrackNames[j] == name) return false;
  }
  return true;
}
static_assert(track_names_well_formed(), "a track's name is empty, malformed or given twice");

}  // namespace tracks

namespace show {

// The keyframe tracks, one per name.
inline constexpr int kKeyframeTracks = int(tracks::kTrackNames.size());

// The uniform block uploaded per draw, laid out from the counts: the row position, the
// keyframe tracks (track i in slot kFirstTrackSlot + i), the sync record's signals.
inline constexpr int kRowSlot = 0;
inline constexpr int kFirstTrackSlot = kRowSlot + 1;
inline constexpr int kSyncSlot = kFirstTrackSlot + kKeyframeTracks;
inline constexpr int kUniformSlots = kSyncSlot + kSyncUnits;

}  // namespace show

namespace tracks {

// The sync record's signals, in slot order from show::kSyncSlot.
inline constexpr std::array<std::string_view, show::kSyncUnits> kSyncNames = {"light", "jitter", "height", "unused"};

using show::kRowSlot;
// The slot of track `track` (0 to show::kKeyframeTracks - 1).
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
