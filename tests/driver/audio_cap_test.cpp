// The show's silent audio device keeps real time. SDL's dummy driver hands buffers over on a
// sleep timer that runs ahead of real time, so the show caps its clock at real time when it plays
// through that driver, asked for or fallen back to. Deterministic: once the device is stopped,
// the test itself hands over the whole song at once, as a timer far ahead would, and the play
// position must still not exceed the time since playback began.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/show_constants.h"
#include "driver/audio.h"
#include "driver/play_clock.h"

namespace {

class SilentDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(SilentDevice, PlaysNoFasterThanRealTime) {
  setenv("SDL_AUDIODRIVER", GetParam(), 1);
  std::string error;
  ASSERT_TRUE(audio_open(error)) << error;
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  const std::uint64_t start_us = play_clock_now_us();
  audio_play();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);  // the device and its thread stop here

  play_clock_handed(show::kSongBytes, play_clock_now_us());
  const std::uint32_t position = audio_play_position();
  const std::uint64_t elapsed_us = play_clock_now_us() - start_us;
  const std::uint64_t real_time_bytes = elapsed_us * show::kSampleRate / 1000000 * show::kBytesPerFrame;
  EXPECT_LE(position, real_time_bytes) << "after " << elapsed_us << " us";
}

// "dummy" asked for by name, and a driver that does not exist, for which the show falls back.
INSTANTIATE_TEST_SUITE_P(Drivers, SilentDevice, ::testing::Values("dummy", "no-such-driver"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == 'd' ? "Dummy" : "FallBack");
                         });

}  // namespace
