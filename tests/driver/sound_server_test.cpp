// The show's clock on a real sound server: SDL's PulseAudio driver playing to a null sink of a
// private server, the sound buffer fed and the play position read as the show does it, polled
// every few milliseconds over the whole song. The position never decreases, never runs ahead
// of the real time since the show told the device to play (it counts what was played, not what
// was handed over, which runs ahead by the server's buffering), and reaches the song's end. How
// fast it gets there is the server's pace, which a busy machine slows: it is printed, not held
// to a bound. A position that stops moving for a long while is a stall.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/show_constants.h"
#include "driver/audio.h"
#include "driver/play_clock.h"
#include "synth/render.h"
#include "synth/soundbuf.h"
#include "tests/driver/pulse_server.h"

namespace {

constexpr double kSongSeconds = double(show::kSongBytes) / (show::kSampleRate * show::kBytesPerFrame);
// Far longer than any pause of a working server, however busy the machine.
constexpr double kStallSeconds = 60.0;

TEST(SoundServer, PlayPositionKeepsRealTimeAndReachesTheSongsEnd) {
  pulse_server server;
  ASSERT_TRUE(server.ok()) << "no PulseAudio server";
  setenv("PULSE_SERVER", server.address().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  std::string error;
  ASSERT_TRUE(audio_open(error)) << error;
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "pulseaudio");

  // As in the show: the synthesizer renders ahead while the device plays (joined however the
  // test ends).
  std::jthread synth(vx::render_song);
  const std::uint64_t start_us = play_clock_now_us();
  audio_play();

  std::uint32_t previous = 0;
  double began = -1, reached = 0, moved = 0;
  int polls = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint32_t position = audio_play_position();
    const std::uint64_t since_us = play_clock_now_us() - start_us;
    const std::uint64_t real_time_bytes = since_us * show::kSampleRate / 1000000 * show::kBytesPerFrame;
    ++polls;
    ASSERT_GE(position, previous) << "at " << since_us << " us";
    ASSERT_LE(position, real_time_bytes) << "ahead of real time at " << since_us << " us";
    if (position > previous || polls == 1) moved = since_us / 1e6;
    previous = position;
    if (began < 0 && position > 0)  // when byte 0 played, from the first position past it
      began = since_us / 1e6 - double(position) / (show::kSampleRate * show::kBytesPerFrame);
    if (position >= show::kSongBytes) {
      reached = since_us / 1e6;
      break;
    }
    ASSERT_LT(since_us / 1e6 - moved, kStallSeconds) << "stalled at byte " << position;
  }
  synth.join();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::printf("sound began %.3f s after the device was unpaused; the song's end %.3f s after that, for %.3f s of "
              "sound (%d polls)\n",
              began, reached - began, kSongSeconds, polls);
}

}  // namespace
