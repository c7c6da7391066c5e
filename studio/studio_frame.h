// The studio's window as a whole, once the session has read its files and the song is
// rendered: opening the window, the picture and the sound, and drawing one frame of it (the
// show's picture, the grid unless hidden, the status line). introtool studio and the studio's
// frame benchmark draw through here.
//
//   studio_frame_open(session, error);      after session_read_files
//   studio_frame_draw(session, rate, error) each frame
//   studio_frame_close(with_picture);
#pragma once
#include <cstdint>
#include <string>

#include "studio/studio_grid.h"
#include "studio/studio_session.h"

// Frames per second over the last second of drawing.
struct studio_frame_rate {
  std::uint64_t since = 0;  // ms
  int frames = 0;
  float fps = 0;
  void count(std::uint64_t now_ms);
};

enum class studio_open_result { opened, no_window, shader_fails, no_sound };

// Opens the window (sized for the picture and the grid), sets the picture up with the session's
// shader and opens the sound device; anything but `opened` leaves `error` set.
studio_open_result studio_frame_open(studio_session& s, std::string& error);
// Draws a frame: the show's picture computed again only when what it shows changed (at the
// scale the session's preview chooses, which learns what it cost; counted in s.pictures), the
// grid and the status line over it. What the mouse asked for over the grid goes into `asked`, for
// the session to take. False (with `error`) when the window was destroyed by another program.
bool studio_frame_draw(studio_session& s, studio_frame_rate& rate, grid_asks& asked, std::string& error);
void studio_frame_close(bool with_picture);
