// The show's clock: the play position, the number of sound-buffer bytes actually heard. The
// audio thread records each hand-over to the device; the main thread reads the position.
#pragma once
#include <cstdint>

// Forgets all hand-overs; the position is 0 until the next one. device_bytes is the size of one
// hand-over, which fixes how much the device still holds.
void play_clock_reset(std::uint32_t device_bytes, std::uint64_t now_us);

// From now_us on, the position never runs ahead of the time since now_us at 44,100 frames a
// second. For a silent device whose hand-overs are paced by a timer instead of a sound card,
// which can run ahead of real time.
void play_clock_cap_at_real_time(std::uint64_t now_us);

// Audio thread: handed_bytes in total have now been given to the device, at now_us.
void play_clock_handed(std::uint32_t handed_bytes, std::uint64_t now_us);

// Main thread: the play position at now_us, a multiple of 8 bytes. The device is taken to hold
// the latest hand-over and one before it; between hand-overs the position moves on at 44,100
// frames a second, but never past the bytes handed before the latest hand-over. It never
// decreases while the hand-overs grow and now_us does not go back. With a real-time cap, it is
// also never above the time since the cap's start.
std::uint32_t play_clock_position(std::uint64_t now_us);

// Microseconds of a steady clock, for now_us.
std::uint64_t play_clock_now_us();
