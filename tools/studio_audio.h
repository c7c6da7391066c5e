// The studio's sound: the rendered song played from any play position, paused and moved at
// will, and the clock read back from it. Without a sound device, a silent one keeps real time.
//
//   studio_audio_open(error);          once, after the song is rendered into the sound buffer
//   studio_audio_play_from(position);  plays from there (again after any move)
//   studio_audio_position();           the play position heard now
//   studio_audio_pause();              stops; the position stays where it was
#pragma once
#include <cstdint>
#include <string>

// Opens the device, paused. Prints one line and opens a silent device when there is no sound
// device; false (with `error`) only when not even that can be had.
bool studio_audio_open(std::string& error);
void studio_audio_close();

// Plays the sound buffer from `position` (bytes, a multiple of 8) on, at once.
void studio_audio_play_from(std::uint32_t position);
// Stops playing and holds the position reached.
void studio_audio_pause();

// The play position: bytes of the sound buffer heard, counted from byte 0.
std::uint32_t studio_audio_position();
