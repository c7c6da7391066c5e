// The play position: bytes handed to the device minus what it holds, moving on between
// hand-overs at the sample rate, never decreasing and never ahead of what can have been heard.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/show_constants.h"
#include "driver/play_clock.h"

namespace {

constexpr std::uint32_t kDevice = show::kAudioDeviceFrames * show::kBytesPerFrame;  // 4096 bytes
constexpr std::uint64_t kStart = 5'000'000'000;  // an arbitrary steady-clock reading, in µs

// Microseconds that `bytes` of audio last, rounded up.
std::uint64_t us_of(std::uint64_t bytes) {
  return (bytes / show::kBytesPerFrame * 1'000'000 + show::kSampleRate - 1) / show::kSampleRate;
}

TEST(PlayClock, FollowsTheHandOversAndTheTimeBetweenThem) {
  play_clock_reset(kDevice, kStart);
  EXPECT_EQ(play_clock_position(kStart), 0u);
  EXPECT_EQ(play_clock_position(kStart + 1'000'000), 0u) << "nothing handed, nothing heard";

  // Two hand-overs at once: both are still in the device.
  play_clock_handed(kDevice, kStart);
  play_clock_handed(2 * kDevice, kStart);
  EXPECT_EQ(play_clock_position(kStart), 0u);
  // Half a hand-over's time later, half of the older one has been heard.
  EXPECT_EQ(play_clock_position(kStart + us_of(kDevice / 2)), kDevice / 2);
  // The position stops at what was handed before the latest hand-over.
  EXPECT_EQ(play_clock_position(kStart + us_of(kDevice)), kDevice);
  EXPECT_EQ(play_clock_position(kStart + 10 * us_of(kDevice)), kDevice);

  // A late hand-over continues from there; a reading from before it counts as no time passed.
  const std::uint64_t t = kStart + 10 * us_of(kDevice);
  play_clock_handed(3 * kDevice, t);
  EXPECT_EQ(play_clock_position(t - 100), kDevice);
  EXPECT_EQ(play_clock_position(t + us_of(100 * show::kBytesPerFrame)), kDevice + 100 * show::kBytesPerFrame);
}

TEST(PlayClock, NeverDecreasesAndStaysOnWholeFrames) {
  play_clock_reset(kDevice, kStart);
  // Hand-overs at irregular times: early, on time, late; readings between them.
  const std::uint64_t gaps[] = {0, 0, 3000, 11610, 11610, 30000, 100, 11610, 50000, 0, 0, 11610};
  std::uint64_t now = kStart;
  std::uint32_t handed = 0, previous = 0;
  for (std::uint64_t gap : gaps) {
    for (int step = 0; step < 4; ++step) {
      now += gap / 4;
      const std::uint32_t p = play_clock_position(now);
      EXPECT_GE(p, previous);
      EXPECT_EQ(p % show::kBytesPerFrame, 0u);
      EXPECT_LE(p + kDevice, handed + (handed == 0 ? kDevice : 0)) << "ahead of what was heard";
      previous = p;
    }
    handed += kDevice;
    play_clock_handed(handed, now);
  }
  EXPECT_GT(previous, 0u);
}

TEST(PlayClock, KeepsItsScaleOverTheWholeBuffer) {
  // Hand-overs spaced exactly at real time over the whole sound buffer: the position lags the
  // last hand-over by one device buffer at most two, and ends near the buffer's end.
  play_clock_reset(kDevice, kStart);
  std::uint64_t now = kStart;
  for (std::uint32_t handed = kDevice; handed <= show::kSoundBufferBytes - kDevice; handed += 256 * kDevice) {
    play_clock_handed(handed, now);
    const std::uint32_t p = play_clock_position(now + us_of(kDevice) / 2);
    EXPECT_LE(p + kDevice, handed);
    EXPECT_GE(p + 2 * kDevice, handed);
    now += us_of(256ull * kDevice);
  }
}

TEST(PlayClock, RealTimeCapHoldsBackATimerThatRunsFast) {
  // A silent device whose timer hands over buffers 5% faster than they play, for 100 s.
  play_clock_reset(kDevice, kStart);
  play_clock_cap_at_real_time(kStart);
  const std::uint64_t hand_over_us = us_of(kDevice) * 95 / 100;
  std::uint64_t now = kStart;
  std::uint32_t handed = 0, previous = 0;
  while (now < kStart + 100'000'000) {
    handed += kDevice;
    play_clock_handed(handed, now);
    now += hand_over_us;
    const std::uint32_t p = play_clock_position(now);
    EXPECT_GE(p, previous);
    previous = p;
  }
  const std::uint64_t real_time_bytes = (now - kStart) * show::kSampleRate / 1'000'000 * show::kBytesPerFrame;
  EXPECT_LE(previous, real_time_bytes);
  EXPECT_GE(previous + show::kBytesPerFrame, real_time_bytes) << "the cap, not the hand-overs, sets the pace";
  EXPECT_GT(handed, previous + show::kSampleRate * show::kBytesPerFrame * 4) << "the timer did run ahead";
}

}  // namespace
