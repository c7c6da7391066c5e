// The sound buffer the synthesizer renders into and the audio device plays.
#include "synth/soundbuf.h"

float soundbuf[show::kSoundBufferFloats];
