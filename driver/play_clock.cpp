// The play position from the hand-overs to the audio device, shared between the audio thread
// and the main thread through one relaxed 64-bit atomic word.
#include "driver/play_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "common/show_constants.h"

namespace {

// The latest hand-over in one word, so that a reader never sees the count of one hand-over with
// the time of another: frames handed in the top 25 bits, its time in microseconds below.
constexpr int kTimeBits = 39;
constexpr std::uint64_t kTimeMask = (std::uint64_t(1) << kTimeBits) - 1;
static_assert(show::kSoundBufferBytes / show::kBytesPerFrame <= (std::uint64_t(1) << (64 - kTimeBits)) - 1);

struct {
  std::atomic<std::uint64_t> latest;  // packed frames handed and time of the latest hand-over
  std::atomic<std::uint32_t> device_bytes;
  std::atomic<std::uint64_t> epoch_us;  // times are stored relative to this
  std::atomic<std::uint64_t> cap_start_us;  // start of the real-time cap; 0 for none
} clock_state;

// Bytes of whole frames that play in the microseconds from `from_us` to `to_us`.
std::int64_t bytes_between(std::int64_t from_us, std::int64_t to_us) {
  return std::max<std::int64_t>(0, (to_us - from_us) * show::kSampleRate / 1000000) * show::kBytesPerFrame;
}

}  // namespace

void play_clock_reset(std::uint32_t device_bytes, std::uint64_t now_us) {
  clock_state.device_bytes.store(device_bytes, std::memory_order_relaxed);
  clock_state.epoch_us.store(now_us, std::memory_order_relaxed);
  clock_state.latest.store(0, std::memory_order_relaxed);
  clock_state.cap_start_us.store(0, std::memory_order_relaxed);
}

void play_clock_cap_at_real_time(std::uint64_t now_us) {
  clock_state.cap_start_us.store(now_us, std::memory_order_relaxed);
}

void play_clock_handed(std::uint32_t handed_bytes, std::uint64_t now_us) {
  const std::uint64_t frames = handed_bytes / show::kBytesPerFrame;
  const std::uint64_t since = now_us - clock_state.epoch_us.load(std::memory_order_relaxed);
  clock_state.latest.store(frames << kTimeBits | (since & kTimeMask), std::memory_order_relaxed);
}

std::uint32_t play_clock_position(std::uint64_t now_us) {
  const std::uint64_t latest = clock_state.latest.load(std::memory_order_relaxed);
  const std::int64_t handed = std::int64_t(latest >> kTimeBits) * show::kBytesPerFrame;
  const std::int64_t device = clock_state.device_bytes.load(std::memory_order_relaxed);
  const std::int64_t at = std::int64_t(clock_state.epoch_us.load(std::memory_order_relaxed) +
                                       (latest & kTimeMask));
  std::int64_t heard = handed - 2 * device + std::min(bytes_between(at, std::int64_t(now_us)), device);
  if (const std::uint64_t cap_start = clock_state.cap_start_us.load(std::memory_order_relaxed))
    heard = std::min(heard, bytes_between(std::int64_t(cap_start), std::int64_t(now_us)));
  return std::uint32_t(std::max<std::int64_t>(0, heard));
}

std::uint64_t play_clock_now_us() {
  return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
}
