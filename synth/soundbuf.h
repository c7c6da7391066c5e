// The sound buffer: 134,217,728 bytes of 44,100 Hz stereo float frames, written front to back
// by the synthesizer while the audio device plays it. Shared between threads through relaxed
// 32-bit atomic stores and loads. Only its writer's view can change it.
#pragma once
#include <cstdint>

#include "common/show_constants.h"

// The whole buffer, read-only: for readers on the synthesizer's thread or after it has ended.
extern const float (&soundbuf)[show::kSoundBufferFloats];

// Float `index`, loaded relaxed: for a reader while the synthesizer writes.
float soundbuf_load(std::uint32_t index);
