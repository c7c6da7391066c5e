// The studio's window: SDL, its GL 4.3 compatibility context and Dear ImGui on it, with the
// embedded font.
//
//   studio_window_open(width, height, error);
//   each event: studio_window_event(event);
//   each frame: (the show's passes draw) studio_window_frame_begin(); ... ImGui calls ...
//               studio_window_frame_end();   // draws ImGui's lists, swaps
//   studio_window_close();
#pragma once
#include <SDL.h>

#include <string>

bool studio_window_open(int width, int height, std::string& error);
// Closes the window, unless another program destroyed it (then nothing of it is touched).
void studio_window_close();
// Whether another program destroyed the window.
bool studio_window_lost();
SDL_Window* studio_window();

// Hands the event to ImGui.
void studio_window_event(const SDL_Event& event);
void studio_window_frame_begin();
// False (with `error`) when the window was destroyed by another program.
bool studio_window_frame_end(std::string& error);
// The size of the window's drawable, in pixels.
void studio_window_size(int& width, int& height);
