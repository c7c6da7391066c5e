// Opening SDL's audio device in the sound buffer's format (44,100 Hz, 2 channels, float32), with
// a silent device in its place where no sound device can be opened. The show and the studio
// each feed it from their own callback.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

struct sdl_audio_device {
  SDL_AudioDeviceID id = 0;
  std::uint32_t hand_over_bytes = 0;  // what one call of the callback fills
  bool silent = false;                // SDL's dummy driver, whose hand-overs a timer paces ahead of real time
};

// Opens the device, paused. Where no sound device can be opened, prints
// "WHO: no sound device (REASON): CONSEQUENCE" and opens a silent one. False (with `error`)
// only when not even that can be had.
bool sdl_audio_open(SDL_AudioCallback callback, const char* who, const char* consequence, sdl_audio_device& device,
                    std::string& error);
