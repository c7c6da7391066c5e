// The studio's sound: the rendered song played from any play position, paused and moved at
// will, and the clock read back from it. Without a sound device, a silent one keeps real time.
//
//   studio_audio_open(error);          once, after the song is rendered into the sound buffer
//   studio_audio_play_from(position, loop);  plays from there (again after any move or loop change)
//   studio_audio_position();           the play position heard now
//   studio_audio_pause();              stops; the position stays where it was
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Opens the device, paused. Prints one line and opens a silent device when there is no sound
// device; false (with `error`) only when not even that can be had.
bool studio_audio_open(std::string& error);
void studio_audio_close();

// A stretch of the sound buffer played over and over, in bytes (multiples of 8); end 0: none.
struct studio_loop {
  std::uint32_t start = 0, end = 0;
};

// Plays the sound buffer from `position` (bytes, a multiple of 8) on, at once. A play begun at
// or before the loop's end goes back to its start at the end, to the sample; one begun past
// the end plays on.
void studio_audio_play_from(std::uint32_t position, studio_loop loop);
// Stops playing and holds the position reached.
void studio_audio_pause();

// The peak of each row's samples in the sound buffer (rendered), for the grid's level column.
std::vector<float> studio_audio_row_peaks();

// The play position: bytes of the sound buffer heard, counted from byte 0, inside the loop
// while one plays.
std::uint32_t studio_audio_position();
