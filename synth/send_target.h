// The send unit's target word, both ways: the words that name a modulation port or an output
// word, and what a word reaches from a given voice. Bit 15 chooses the base (set: synth_object,
// clear: the sending voice), bit 3 makes the send consume its input, and the float reached is
// ((word & 0x7FFF) | 8) floats after the base, so the port always lies in the upper half of a
// 64-byte block, where a work area keeps its ports. The virtual machine, the fast engine's
// decoder, the song check and the song's builders all go through these functions.
#pragma once
#include <cstddef>
#include <cstdint>

#include "synth/synth_object.h"

namespace vx {

inline constexpr std::uint16_t kSendGlobal = 0x8000;
inline constexpr std::uint16_t kSendConsume = 0x0008;

// Port `port` of unit `unit` of the sending voice.
constexpr std::uint16_t local_port(int unit, int port) { return std::uint16_t(16 * (unit + 1) + port); }
// Port `port` of unit `unit` of voice `voice`.
constexpr std::uint16_t global_port(int voice, int unit, int port) {
  return std::uint16_t(kSendGlobal + 1024 * voice + 16 * (unit + 2) + port);
}
// outputs[i]: 0 and 1 the output pair, 2 and 3 the aux pair.
constexpr std::uint16_t output_port(int i) { return std::uint16_t(kSendGlobal + i); }

// The float a word sent from voice `voice` adds into, as an offset in synth_object. It stays
// inside synth_object for every word, since the last voice slot starts far more than 128 KB
// before its end.
constexpr std::size_t send_target_offset(std::uint16_t word, int voice) {
  return ((word & kSendGlobal) ? 0 : voice_offset(voice)) + ((word & 0x7FFF) | 8);
}

struct send_target {
  enum kind_t : std::uint8_t { none, output, port } kind = none;  // none: neither an output word nor a port
  int index = -1;  // output: which of outputs[0..3]; port: the port number 0..7
  int voice = -1;  // port: the voice slot and the unit within it whose port the word reaches
  int unit = -1;
  constexpr bool operator==(const send_target&) const = default;
};

// What a word sent from voice `voice` reaches, found from the address as the machine computes
// it. A unit's existence and parameter count are the caller's to check.
constexpr send_target locate_send_target(std::uint16_t word, int voice) {
  const std::size_t at = send_target_offset(word, voice);
  if (at >= kOutputsFloat && at < kOutputsFloat + 4) return {send_target::output, int(at - kOutputsFloat)};
  if (at < kVoicesFloat || at >= voice_offset(kVoiceSlots)) return {};
  const std::size_t in_voices = at - kVoicesFloat;
  const int block = int(in_voices % kVoiceFloats / kBlockFloats);
  if (block == 0) return {};  // a voice header
  return {send_target::port, int(in_voices % kBlockFloats - kPortsFloat), int(in_voices / kVoiceFloats), block - 1};
}

static_assert(locate_send_target(local_port(4, 2), 3) == send_target{send_target::port, 2, 3, 4});
static_assert(locate_send_target(global_port(5, 62, 7), 0) == send_target{send_target::port, 7, 5, 62});
static_assert(locate_send_target(output_port(3), 9) == send_target{send_target::output, 3});
static_assert(locate_send_target(local_port(2, 1) | kSendConsume, 0) == locate_send_target(local_port(2, 1), 0));
static_assert(locate_send_target(local_port(-1, 0), 0).kind == send_target::none);        // the voice header
static_assert(locate_send_target(global_port(1, -1, 0), 0).kind == send_target::none);    // voice 1's header
static_assert(locate_send_target(output_port(4), 0).kind == send_target::none);           // past the outputs
static_assert(send_target_offset(global_port(2, 5, 1), 7) ==
              voice_offset(2) + std::size_t(5 + 1) * kBlockFloats + kPortsFloat + 1);

}  // namespace vx
