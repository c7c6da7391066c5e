// The audio device's feed: the sound buffer once from byte 0, then silence; read while the
// synthesizer writes it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "common/show_constants.h"
#include "driver/play_clock.h"
#include "driver/sound_feed.h"
#include "synth/soundbuf.h"
#include "synth/soundbuf_writer.h"

namespace {

// Bytes the device asks for in one call: its frames per request times the bytes of a frame. Every
// feed call in these tests hands exactly this many.
constexpr int kDevice = show::kAudioDeviceFrames * show::kBytesPerFrame;

// Writes go through an atomic_ref, so the feed can read the same float from another thread, as in
// the second test, without a data race; relaxed order is enough because each float is checked
// alone.
void store(std::uint32_t index, float v) {
  std::atomic_ref<float>(soundbuf_writer()[index]).store(v, std::memory_order_relaxed);
}

// Reads the float at float index `index` (4 bytes each) with memcpy, which needs no alignment and
// breaks no aliasing rule.
float float_at(const std::uint8_t* bytes, int index) {
  float v;
  std::memcpy(&v, bytes + 4 * index, 4);
  return v;
}

TEST(SoundFeed, HandsTheBufferOnceInOrderThenSilence) {
  const std::uint32_t last = show::kSoundBufferFloats - 1;
  store(0, 0.25f);
  store(1, -0.5f);
  store(last, 0.75f);
  sound_feed_reset(kDevice);
  // Filled with 0xAB, so a byte the feed leaves unwritten cannot pass for a float it handed.
  std::vector<std::uint8_t> chunk(kDevice, 0xAB);

  sound_feed(chunk.data(), kDevice);
  EXPECT_EQ(float_at(chunk.data(), 0), 0.25f);
  EXPECT_EQ(float_at(chunk.data(), 1), -0.5f);
  EXPECT_EQ(float_at(chunk.data(), 2), 0.0f);
  // `handed` starts at kDevice because the call above already handed one chunk; the test expects
  // the last call here to end on the buffer's last float.
  for (std::uint32_t handed = kDevice; handed < show::kSoundBufferBytes; handed += kDevice)
    sound_feed(chunk.data(), kDevice);
  EXPECT_EQ(float_at(chunk.data(), kDevice / 4 - 1), 0.75f) << "the buffer's last float";

  // Past the end: silence, and the position comes to rest at what was handed before.
  std::fill(chunk.begin(), chunk.end(), 0xAB);
  sound_feed(chunk.data(), kDevice);
  EXPECT_EQ(chunk, std::vector<std::uint8_t>(kDevice, 0));
  const std::uint64_t later = play_clock_now_us() + 10'000'000;
  EXPECT_EQ(play_clock_position(later), show::kSoundBufferBytes - kDevice);

  // The sound buffer is shared by every test, so the floats written here go back to silence.
  store(0, 0.0f);
  store(1, 0.0f);
  store(last, 0.0f);
}

TEST(SoundFeed, ReadsWhatTheSynthesizerHasWrittenWhileItWrites) {
  constexpr std::uint32_t kFloats = 1 << 20;
  sound_feed_reset(kDevice);
  std::thread synthesizer([] {
    // Each float gets its index plus one, never 0, so a 0 read by the feed means a float not yet
    // written.
    for (std::uint32_t i = 0; i < kFloats; ++i) store(i, float(i + 1));
  });
  std::atomic<bool> fed{false};
  int wrong = 0;
  std::thread device([&] {
    std::vector<std::uint8_t> chunk(kDevice);
    for (std::uint32_t done = 0; done < kFloats; done += kDevice / 4) {
      sound_feed(chunk.data(), kDevice);
      for (int k = 0; k < kDevice / 4; ++k) {
        const float v = float_at(chunk.data(), k);
        // `done` floats were handed before this chunk, so float k of it is buffer float done + k,
        // written as done + k + 1.
        if (v != 0.0f && v != float(done + k + 1)) ++wrong;
      }
    }
    fed.store(true, std::memory_order_relaxed);
  });
  std::uint32_t previous = 0;
  while (!fed.load(std::memory_order_relaxed)) {
    const std::uint32_t p = play_clock_position(play_clock_now_us());
    ASSERT_GE(p, previous);
    previous = p;
  }
  // `wrong` is written only by the device thread; it is read only after the join.
  synthesizer.join();
  device.join();
  EXPECT_EQ(wrong, 0);
  for (std::uint32_t i = 0; i < kFloats; ++i) store(i, 0.0f);
}

}  // namespace
