// Compiles the song's build-time validation into the synthesizer library, so that every build
// checks the built-in song's tables (the checks live in synth/song_check.h).
#include "synth/song_check.h"
