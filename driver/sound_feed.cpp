// Hands the sound buffer to the audio device, front to back, once.
#include "driver/sound_feed.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/show_constants.h"
#include "driver/play_clock.h"
#include "synth/soundbuf.h"

namespace {

// Bytes of the sound buffer handed so far; silence after its end is not counted. Used by the
// audio thread only, once the device runs.
struct {
  std::uint32_t handed;
} feed_state;

}  // namespace

void sound_feed_reset(std::uint32_t device_bytes) {
  feed_state.handed = 0;
  play_clock_reset(device_bytes, play_clock_now_us());
}

void sound_feed(std::uint8_t* out, int bytes) {
  const std::uint32_t start = feed_state.handed;
  const std::uint32_t copied = std::min(std::uint32_t(bytes), show::kSoundBufferBytes - start);
  for (std::uint32_t i = 0; i < copied / 4; ++i) {
    const float v = soundbuf_load(start / 4 + i);
    std::memcpy(out + 4 * i, &v, 4);
  }
  std::memset(out + copied, 0, std::size_t(bytes) - copied);
  feed_state.handed = start + copied;
  play_clock_handed(feed_state.handed, play_clock_now_us());
}
