// The renderer on its own thread while another thread reads the sound and sync buffers, as the
// audio device and the frame loop do: relaxed 32-bit accesses on both sides.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/synth/synth_fixture.h"

using namespace synth_test;

TEST(RendererThread, ReaderSeesFramesAsTheyAreWritten) {
  tiny_song s({{envelope(0, 70, 0, 70, 128), sync_unit(), oscillator(64, 64, 0, 128, 64, 128, kSine), mulp(), pan(64),
                outaux(100, 0)}},
              {{52, 1, 0, 0, 40, 0, 0, 0}}, 512, 8);
  const std::size_t floats = std::size_t(s.song.rows) * s.song.frames_per_row * 2;
  std::vector<float> sound(floats, 0.0f), sync(64, 0.0f);
  std::atomic<bool> done{false};
  std::thread synth([&] {
    vx::begin_song(s.song, sound.data(), sync.data(), sync.size(), vx::engine::fast);
    vx::render_rows(s.song.rows);
    done.store(true, std::memory_order_release);
  });
  // Read the buffers the way the player does while the renderer runs, lap after lap, and stop at
  // the end of the first lap that ends after the renderer has finished.
  double sum = 0;
  for (std::size_t play = 0;; play = (play + 1) % floats) {
    sum += std::atomic_ref<float>(sound[play]).load(std::memory_order_relaxed);
    sum += std::atomic_ref<float>(sync[(play / 2 / 256) % sync.size()]).load(std::memory_order_relaxed);
    if (play + 1 == floats && done.load(std::memory_order_acquire)) break;
  }
  synth.join();
  EXPECT_TRUE(std::isfinite(sum));
  const rendering serial = render(s.song, vx::engine::reference, 64);
  EXPECT_EQ(sound, std::vector<float>(serial.sound.begin(), serial.sound.begin() + floats));
  EXPECT_EQ(sync, serial.sync);
}
