// The audio device: 44,100 Hz, 2 channels, float32, playing the sound buffer once from byte 0.
#pragma once
#include <cstdint>
#include <string>

// Opens the device, paused. Where no sound device can be opened, opens a silent one that
// advances at real-time pace and prints one line saying so. False (with `error`) only when
// not even that can be had.
bool audio_open(std::string& error);

// Starts playback.
void audio_play();

// Bytes of the sound buffer heard so far.
std::uint32_t audio_play_position();
