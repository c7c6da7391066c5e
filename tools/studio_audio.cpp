// The studio's audio device on SDL: a feed that starts anywhere in the sound buffer, and the
// show's play clock counting from that start.
#include "tools/studio_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/show_constants.h"
#include "driver/play_clock.h"
#include "driver/quiet_stderr.h"
#include "synth/soundbuf.h"
#include "tools/cli_report.h"

namespace {

struct {
  SDL_AudioDeviceID id;
  std::uint32_t device_bytes;  // one hand-over
  bool silent;                 // SDL's dummy driver, paced by a timer
  // Written by the main thread while the device is locked, read by the audio thread.
  std::uint32_t start;   // where the play began
  std::uint32_t handed;  // bytes handed since then
  // Main thread only.
  bool playing;
  std::uint32_t held;  // the position while paused
} audio;

void feed(void*, Uint8* out, int bytes) {
  const std::uint32_t at = audio.start + audio.handed;
  const std::uint32_t copied = std::min<std::uint32_t>(std::uint32_t(bytes), show::kSongBytes - std::min(at, show::kSongBytes));
  std::memcpy(out, reinterpret_cast<const std::uint8_t*>(soundbuf) + at, copied);
  std::memset(out + copied, 0, std::size_t(bytes) - copied);
  audio.handed += copied;
  play_clock_handed(audio.handed, play_clock_now_us());
}

SDL_AudioDeviceID open_device() {
  SDL_AudioSpec want{};
  want.freq = show::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = show::kChannels;
  want.samples = show::kAudioDeviceFrames;
  want.callback = feed;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id) audio.device_bytes = have.size;
  return id;
}

}  // namespace

bool studio_audio_open(std::string& error) {
  {
    quiet_stderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && (audio.id = open_device())) return true;
  }
  std::fprintf(stderr, "%s: no sound device (%s): playing silently\n", cli_report_prefix().c_str(), SDL_GetError());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && (audio.id = open_device())) {
    audio.silent = true;
    return true;
  }
  error = std::string("cannot open even a silent audio device: ") + SDL_GetError();
  return false;
}

void studio_audio_close() {
  if (audio.id) SDL_CloseAudioDevice(audio.id);
  audio.id = 0;
}

void studio_audio_play_from(std::uint32_t position) {
  SDL_LockAudioDevice(audio.id);
  audio.start = position;
  audio.handed = 0;
  const std::uint64_t now = play_clock_now_us();
  play_clock_reset(audio.device_bytes, now);
  // The silent device hands over buffers on a sleep timer that runs ahead of real time.
  if (audio.silent) play_clock_cap_at_real_time(now);
  SDL_UnlockAudioDevice(audio.id);
  SDL_PauseAudioDevice(audio.id, 0);
  audio.playing = true;
}

void studio_audio_pause() {
  audio.held = studio_audio_position();
  SDL_PauseAudioDevice(audio.id, 1);
  audio.playing = false;
}

std::uint32_t studio_audio_position() {
  if (!audio.playing) return audio.held;
  return std::min(audio.start + play_clock_position(play_clock_now_us()), show::kSongBytes);
}
