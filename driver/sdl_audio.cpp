// SDL's audio device in the sound buffer's format, or a silent one in its place.
#include "driver/sdl_audio.h"

#include <cstdio>

#include "common/show_constants.h"
#include "driver/quiet_stderr.h"

namespace {

bool open_device(SDL_AudioCallback callback, sdl_audio_device& device) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = show::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = show::kChannels;
  want.samples = show::kAudioDeviceFrames;
  want.callback = callback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts if the hardware wants another format.
  device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device.id) return false;
  device.hand_over_bytes = have.size;
  device.silent = SDL_strcmp(SDL_GetCurrentAudioDriver(), "dummy") == 0;
  return true;
}

}  // namespace

bool sdl_audio_open(SDL_AudioCallback callback, const char* who, const char* consequence, sdl_audio_device& device,
                    std::string& error) {
  {
    quiet_stderr quiet;
    if (open_device(callback, device)) return true;
  }
  std::fprintf(stderr, "%s: no sound device (%s): %s\n", who, SDL_GetError(), consequence);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (open_device(callback, device)) return true;
  error = std::string("cannot open even a silent audio device: ") + SDL_GetError();
  return false;
}
