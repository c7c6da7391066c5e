// The studio's sound: the song the re-renderer hands over played from any play position, paused
// and moved at will, and the clock read back from it. Each buffer handed to the device is read
// from one song whole; a song handed over takes over at the next one, at the same position.
// Without a sound device, a silent one keeps real time. The latest audition (a note typed,
// song_rerender::audition) is mixed over the song from its start, also while paused.
//
//   studio_audio_open(songs, error);   once; `songs` outlives the device
//   studio_audio_play_from(position, loop);  plays from there (again after any move or loop change)
//   studio_audio_position();           the play position heard now
//   studio_audio_pause();              stops; the position stays where it was
#pragma once
#include <cstdint>
#include <string>

#include "studio/studio_play.h"
#include "synth/song_rerender.h"

// Opens the device, paused: the song silent, auditions heard. Prints one line and opens a silent device when there is no sound
// device; false (with `error`) only when not even that can be had.
bool studio_audio_open(song_rerender& songs, std::string& error);
void studio_audio_close();

// Plays the song from `position` (bytes, a multiple of 8) on, at once. A play begun at
// or before the loop's end goes back to its start at the end, to the sample; one begun past
// the end plays on.
void studio_audio_play_from(std::uint32_t position, studio_loop loop);
// Stops playing the song and holds the position reached; auditions are still heard.
void studio_audio_pause();

// The play position: bytes of the song heard, counted from byte 0, inside the loop
// while one plays.
std::uint32_t studio_audio_position();

// The calls above as the play state's device.
extern const play_device kStudioAudioDevice;
