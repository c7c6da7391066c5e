// The names the song file gives the bits of a unit's raw operand bytes: the oscillator's
// waveform (`wave=`), the filter's outputs (`outputs=`) and the pair the in unit reads
// (`channel=`). The parser reads them and the studio writes them.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "synth/opcodes.h"

namespace song_text {

using bit_names = std::span<const std::pair<std::string_view, int>>;

inline constexpr std::array<std::pair<std::string_view, int>, 4> kWaveNames{
    {{"sine", vx::kSine}, {"trisaw", vx::kTrisaw}, {"pulse", vx::kPulse}, {"lfo", vx::kLfo}}};
inline constexpr std::array<std::pair<std::string_view, int>, 3> kFilterNames{
    {{"low", vx::kLowPass}, {"band", vx::kBandPass}, {"high", vx::kHighPass}}};
inline constexpr std::array<std::pair<std::string_view, int>, 2> kChannelNames{{{"main", vx::kMainPair}, {"aux", vx::kAuxPair}}};

// The word naming raw operand byte i of a unit whose raw bytes hold `kind` ("" for none).
constexpr std::string_view raw_key(vx::raw_operands kind, int i) {
  switch (kind) {
    case vx::raw_operands::none: return "";
    case vx::raw_operands::send_target: return "to";
    case vx::raw_operands::waveform: return "wave";
    case vx::raw_operands::filter_outputs: return "outputs";
    case vx::raw_operands::delay_lines: return i == 0 ? "length" : "lines";
    case vx::raw_operands::channel: return "channel";
  }
  return "";
}

// `bits` spelled with `names` as the parser reads them ("pulse+lfo"); a name whose bits are 0
// stands for 0 alone.
inline std::string spelled_bits(int bits, bit_names names) {
  std::string text;
  for (const auto& [name, bit] : names)
    if (bit != 0 && (bits & bit) == bit) text += (text.empty() ? "" : "+") + std::string(name);
  if (text.empty())
    for (const auto& [name, bit] : names)
      if (bit == 0) return std::string(name);
  return text;
}

}  // namespace song_text
