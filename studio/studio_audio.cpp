// The studio's audio device on SDL: a feed that starts anywhere in the song the re-renderer
// plays, and the show's play clock counting from that start; the latest audition mixed over it,
// also while paused (the device runs then, the song silent).
#include "studio/studio_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "common/show_constants.h"
#include "driver/play_clock.h"
#include "driver/sdl_audio.h"
#include "cli/cli_report.h"

namespace {

struct {
  sdl_audio_device device;
  song_rerender* songs;  // set before the device opens
  // Written by the main thread while the device is locked, read by the audio thread.
  bool paused;           // the song silent, the clock still
  std::uint32_t start;   // where the play began
  std::uint32_t handed;  // bytes handed since then
  studio_loop loop;      // end 0 while the play is not looping
  // Audio thread only: the audition heard and how many of its floats so far.
  int audition;
  std::size_t audition_at;
  // Main thread only.
  bool playing;
  std::uint32_t held;  // the position while paused
} audio;

// A loop played for this long starts afresh at the same place, so that the bytes handed never
// wrap around (about 50 minutes).
constexpr std::uint32_t kLapAnchorBytes = 1u << 30;

// Where in the sound buffer the byte `bytes` after the play's start lies.
std::uint32_t buffer_at(std::uint32_t bytes) {
  const std::uint32_t at = audio.start + bytes;
  const studio_loop& loop = audio.loop;
  if (loop.end == 0 || at < loop.end) return at;
  return loop.start + (at - loop.start) % (loop.end - loop.start);
}

// Copies `bytes` bytes of the song from byte `at` on, or silence before the first song is played.
void copy_song(const song_rerender::reading& song, std::uint32_t at, Uint8* out, std::uint32_t bytes) {
  if (!song.ready()) {
    std::memset(out, 0, bytes);
    return;
  }
  for (std::uint32_t i = 0; i < bytes / 4; ++i) {
    const float v = song.sound_at(at / 4 + i);
    std::memcpy(out + 4 * i, &v, 4);
  }
}

// Adds the latest audition's next floats to the `bytes` bytes at `out`, from its start when it is new.
void mix_audition(Uint8* out, std::uint32_t bytes) {
  const song_rerender::listening heard(*audio.songs);
  if (!heard.ready()) return;
  if (heard.number() != audio.audition) {
    audio.audition = heard.number();
    audio.audition_at = 0;
  }
  const std::size_t floats = std::min(std::size_t(bytes / 4), heard.sound_floats() - audio.audition_at);
  for (std::size_t i = 0; i < floats; ++i) {
    float v;
    std::memcpy(&v, out + 4 * i, 4);
    v += heard.sound_at(audio.audition_at + i);
    std::memcpy(out + 4 * i, &v, 4);
  }
  audio.audition_at += floats;
}

// The song from the play position on, or silence while paused.
void feed_song(Uint8* out, int bytes) {
  if (audio.paused) {
    std::memset(out, 0, std::size_t(bytes));
    return;
  }
  const song_rerender::reading song(*audio.songs);  // one song for the whole buffer
  std::uint32_t left = std::uint32_t(bytes);
  while (left > 0) {
    const std::uint32_t at = buffer_at(audio.handed);
    const std::uint32_t stop = audio.loop.end ? audio.loop.end : show::kSongBytes;
    const std::uint32_t run = std::min(left, stop - std::min(at, stop));
    if (run == 0) {
      // Past the song's end: silence, counted as handed, so that the clock reaches the end.
      audio.handed += left;
      break;
    }
    copy_song(song, at, out, run);
    out += run;
    left -= run;
    audio.handed += run;
  }
  std::memset(out, 0, left);
  play_clock_handed(audio.handed, play_clock_now_us());
}

void feed(void*, Uint8* out, int bytes) {
  feed_song(out, bytes);
  mix_audition(out, std::uint32_t(bytes));
}

}  // namespace

bool studio_audio_open(song_rerender& songs, std::string& error) {
  audio.songs = &songs;
  audio.paused = true;
  if (!sdl_audio_open(feed, cli_report_prefix().c_str(), "playing silently", audio.device, error)) return false;
  SDL_PauseAudioDevice(audio.device.id, 0);  // runs from now on, for auditions while paused
  return true;
}

void studio_audio_close() {
  if (audio.device.id) SDL_CloseAudioDevice(audio.device.id);
  audio.device.id = 0;
}

void studio_audio_play_from(std::uint32_t position, studio_loop loop) {
  if (loop.end <= loop.start || position > loop.end) loop = {};
  SDL_LockAudioDevice(audio.device.id);
  audio.start = position;
  audio.handed = 0;
  audio.loop = loop;
  audio.paused = false;
  const std::uint64_t now = play_clock_now_us();
  play_clock_reset(audio.device.hand_over_bytes, now);
  // The silent device hands over buffers on a sleep timer that runs ahead of real time.
  if (audio.device.silent) play_clock_cap_at_real_time(now);
  SDL_UnlockAudioDevice(audio.device.id);
  audio.playing = true;
}

void studio_audio_pause() {
  audio.held = studio_audio_position();
  SDL_LockAudioDevice(audio.device.id);
  audio.paused = true;
  SDL_UnlockAudioDevice(audio.device.id);
  audio.playing = false;
}

std::uint32_t studio_audio_position() {
  if (!audio.playing) return audio.held;
  const std::uint32_t heard = play_clock_position(play_clock_now_us());
  const std::uint32_t position = std::min(buffer_at(heard), show::kSongBytes);
  if (audio.loop.end && heard >= kLapAnchorBytes) studio_audio_play_from(position, audio.loop);
  return position;
}

extern const play_device kStudioAudioDevice = {studio_audio_play_from, studio_audio_pause, studio_audio_position};
