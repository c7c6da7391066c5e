// The audio device's feed: hands the sound buffer to the device once from byte 0, in order, and
// records each hand-over with the play clock. Runs on the audio thread.
#pragma once
#include <cstdint>

// Forgets what was handed: the next feed starts at byte 0. Call before the device runs.
void sound_feed_reset(std::uint32_t device_bytes);

// Fills `bytes` bytes of float frames (a multiple of 8) with the next part of the sound buffer,
// read with relaxed atomic loads; past the buffer's end with silence, which the play
// position does not count.
void sound_feed(std::uint8_t* out, int bytes);
