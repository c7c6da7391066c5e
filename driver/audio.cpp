// The audio device on SDL: the sound buffer fed through a callback, the play clock read back.
#include "driver/audio.h"

#include <SDL.h>

#include <cstdio>

#include "common/show_constants.h"
#include "driver/play_clock.h"
#include "driver/quiet_stderr.h"
#include "driver/sound_feed.h"

namespace {

struct {
  SDL_AudioDeviceID id;
} device;

void feed_callback(void*, Uint8* stream, int len) { sound_feed(stream, len); }

SDL_AudioDeviceID open_device() {
  SDL_AudioSpec want{};
  want.freq = show::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = show::kChannels;
  want.samples = show::kAudioDeviceFrames;
  want.callback = feed_callback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts if the hardware wants another format.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id) sound_feed_reset(have.size);
  return id;
}

}  // namespace

bool audio_open(std::string& error) {
  {
    quiet_stderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && (device.id = open_device())) return true;
  }
  std::fprintf(stderr, "intro: no sound device (%s): the show plays silently.\n", SDL_GetError());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && (device.id = open_device())) return true;
  error = std::string("cannot open even a silent audio device: ") + SDL_GetError();
  return false;
}

void audio_play() {
  // SDL's silent device hands over buffers on a sleep timer that runs ahead of real time.
  if (SDL_strcmp(SDL_GetCurrentAudioDriver(), "dummy") == 0) play_clock_cap_at_real_time(play_clock_now_us());
  SDL_PauseAudioDevice(device.id, 0);
}

std::uint32_t audio_play_position() { return play_clock_position(play_clock_now_us()); }
