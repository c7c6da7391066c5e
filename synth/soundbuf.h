// The sound buffer: 134,217,728 bytes of 44,100 Hz stereo float frames, written front to back
// by the synthesizer while the audio device plays it. Shared between threads through relaxed
// 32-bit atomic stores and loads.
#pragma once
#include "common/show_constants.h"

extern float soundbuf[show::kSoundBufferFloats];
