// The one GL context the show, introtool's offscreen frames and the studio draw with: OpenGL
// 4.3, compatibility profile.
//
//   gl_context_request();                       before the window is created
//   SDL_GLContext c = gl_context_create(window, error);
#pragma once
#include <SDL.h>

#include <string>

// Asks SDL for a 4.3 compatibility context in windows created from now on.
void gl_context_request();

// Creates the context on `window` and makes it current; checks that it is 4.3 or later with the
// compatibility profile. Null with `error` set ("no OpenGL 4.3 compatibility context (WHY)")
// otherwise, any context made deleted again.
SDL_GLContext gl_context_create(SDL_Window* window, std::string& error);
