// The audio device on SDL: the sound buffer fed through a callback, the play clock read back.
#include "driver/audio.h"

#include <SDL.h>

#include "driver/play_clock.h"
#include "driver/sdl_audio.h"
#include "driver/sound_feed.h"

namespace {

sdl_audio_device device;

void feed_callback(void*, Uint8* stream, int len) { sound_feed(stream, len); }

}  // namespace

bool audio_open(std::string& error) {
  if (!sdl_audio_open(feed_callback, "intro", "the show plays silently.", device, error)) return false;
  sound_feed_reset(device.hand_over_bytes);
  return true;
}

void audio_play() {
  if (device.silent) play_clock_cap_at_real_time(play_clock_now_us());
  SDL_PauseAudioDevice(device.id, 0);
}

std::uint32_t audio_play_position() { return play_clock_position(play_clock_now_us()); }
