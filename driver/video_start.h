// Starting SDL's video for a window that someone sees: the show's and the studio's. Without a
// display SDL may fall back on a driver that shows nothing (offscreen, dummy), where a program
// would run unseen; that counts as no display. What SDL's probing prints is kept off stderr:
// the program says the outcome in its own line.
#pragma once
#include <string>

// SDL_Init(SDL_INIT_VIDEO) on a visible display; false with `error` set ("no display
// available", with SDL's reason where it gives one) otherwise.
bool video_start(std::string& error);
