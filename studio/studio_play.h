// Where the studio plays: the play position (the grid's cursor row), playing or paused, and the
// loop, over a sound device (the studio's, studio_audio.h, or a test's). Moves land on whole rows.
//
//   studio_play play = studio_play_from(options, device);   after the device is open
//   play_position(play); play_seek_row(play, row); play_toggle(play); ...
//   each frame: play_stop_at_end(play); once presented, play_presented(play, position drawn)
//
// The clock starts with the first frame presented, so that the first frame shows the row asked
// for; and while playing, what a key does (a move, a pause, an entry) acts at the row of the
// frame on screen when it was pressed, not at the sound's position a frame later.
#pragma once
#include <cstdint>
#include <string>

struct studio_options;

// A stretch of the song played over and over, in bytes (multiples of 8); end 0: none.
struct studio_loop {
  std::uint32_t start = 0, end = 0;
};

// The sound that the play state moves and reads its clock from.
struct play_device {
  void (*play_from)(std::uint32_t position, studio_loop loop);  // plays from there at once
  void (*pause)();                                                // holds the position reached
  std::uint32_t (*position)();                                    // the play position heard now
};

struct studio_play {
  const play_device* device = nullptr;
  bool playing = true;
  bool started = false;     // the sound runs (playing waits for the first frame presented)
  std::uint32_t held = 0;   // the position while paused, or until started
  std::uint32_t shown = 0;  // the position of the frame on screen (or of the last move since)
  bool has_shown = false;
  bool has_loop_start = false, has_loop_end = false;
  float loop_start = 0, loop_end = 0;
};

// Starts playing (unless paused) where the options say.
studio_play studio_play_from(const studio_options& options, const play_device& device);

// The play position now (bytes), and its row.
std::uint32_t play_position(const studio_play& play);
float play_row(const studio_play& play);
// The whole row that keys act at: the frame's on screen while playing, else the play position's.
int play_whole_row(const studio_play& play);
// A frame drawn at `position` is on screen: the first one starts the sound.
void play_presented(studio_play& play, std::uint32_t position);
bool play_looping(const studio_play& play);

// Moves to the whole row (kept within 0 to the last row); while playing, the sound restarts
// there at once.
void play_seek_row(studio_play& play, int row);
void play_toggle(studio_play& play);
// The loop's start or end at the whole row now, or no loop; each says what it did in one line.
std::string play_set_loop_start(studio_play& play);
std::string play_set_loop_end(studio_play& play);
std::string play_clear_loop(studio_play& play);
// Pauses at the song's end; true when it did.
bool play_stop_at_end(studio_play& play);
