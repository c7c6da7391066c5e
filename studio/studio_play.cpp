// The studio's play state over a sound device.
#include "studio/studio_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/show_constants.h"
#include "studio/studio_options.h"
#include "tracks/eval_tracks.h"

namespace {

// Restarts the device at `position` under the loop converted from rows to bytes. The loop is
// passed only when play_looping holds. Otherwise it is a default studio_loop, whose end 0 means no
// loop.
void play_from(studio_play& play, std::uint32_t position) {
  studio_loop loop;
  if (play_looping(play)) loop = {tracks::row_play_position(play.loop_start), tracks::row_play_position(play.loop_end)};
  play.device->play_from(position, loop);
}

// The sound goes on from where it is, under the new loop.
void loop_changed(studio_play& play) {
  // A loop changed before the sound starts needs no call here, because play_from reads the loop
  // afresh when play_presented or play_toggle starts the sound.
  if (play.started) play_from(play, play.device->position());
}

// "%g" drops a zero fraction, so row 16.0 reads "16" in the loop messages.
std::string row_text(float row) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(row));
  return text;
}

}  // namespace

studio_play studio_play_from(const studio_options& options, const play_device& device) {
  studio_play play;
  play.device = &device;
  // The sound waits at `held` until the first frame is presented, so that frame shows the row
  // asked for.
  play.held = tracks::row_play_position(options.row);
  play.has_loop_start = play.has_loop_end = options.has_loop;
  play.loop_start = options.loop_start;
  play.loop_end = options.loop_end;
  play.playing = !options.paused;
  return play;
}

std::uint32_t play_position(const studio_play& play) { return play.started ? play.device->position() : play.held; }

float play_row(const studio_play& play) { return tracks::row_position(play_position(play)); }

int play_whole_row(const studio_play& play) {
  // While the sound runs, keys act at the frame on screen rather than the device's later position.
  // The std::min keeps a position at or past the last row on row kRows - 1.
  const std::uint32_t position = play.started && play.has_shown ? play.shown : play_position(play);
  return std::min(int(std::floor(tracks::row_position(position))), show::kRows - 1);
}

void play_presented(studio_play& play, std::uint32_t position) {
  play.shown = position;
  play.has_shown = true;
  // Only the first presented frame of a playing state starts the sound. Later frames only record
  // `shown`.
  if (play.playing && !play.started) {
    play.started = true;
    play_from(play, play.held);
  }
}

bool play_looping(const studio_play& play) {
  return play.has_loop_start && play.has_loop_end && play.loop_start < play.loop_end;
}

void play_seek_row(studio_play& play, int row) {
  // `shown` is set even before the sound starts, so keys pressed before the next frame act at the
  // new row.
  const std::uint32_t position = tracks::row_play_position(float(std::clamp(row, 0, show::kRows - 1)));
  play.shown = position;
  if (play.started)
    play_from(play, position);
  else
    play.held = position;
}

void play_toggle(studio_play& play) {
  if (play.started) {  // paused at the frame on screen
    play.device->pause();
    // Pauses at the frame the user saw when one was presented. Otherwise it pauses at the device's
    // own position.
    play.held = play.has_shown ? play.shown : play.device->position();
    play.started = play.playing = false;
  } else if (play.playing) {  // not started yet: stays where it is
    play.playing = false;
  } else {
    play.playing = play.started = true;
    // After play_stop_at_end, `held` sits at or past the song's end, so playing again starts from
    // 0.
    if (play.held >= show::kSongBytes) play.held = 0;
    play.shown = play.held;
    play_from(play, play.held);
  }
}

std::string play_set_loop_start(studio_play& play) {
  play.has_loop_start = true;
  play.loop_start = float(play_whole_row(play));
  std::string said = "loop start at row " + row_text(play.loop_start);
  // A new start at or after the old end drops the end rather than keeping an empty loop.
  if (play.has_loop_end && play.loop_end <= play.loop_start) {
    said += "; its end at row " + row_text(play.loop_end) + " was not after it: set a new end with ]";
    play.has_loop_end = false;
  }
  loop_changed(play);
  return said;
}

std::string play_set_loop_end(studio_play& play) {
  const float row = float(play_whole_row(play));
  if (play.has_loop_start && row <= play.loop_start)
    return "the loop's end must come after its start at row " + row_text(play.loop_start) + ": not set";
  play.has_loop_end = true;
  play.loop_end = row;
  // An end set with no start makes the loop run from row 0.
  if (!play.has_loop_start) {
    play.has_loop_start = true;
    play.loop_start = 0;
  }
  loop_changed(play);
  return "loop " + row_text(play.loop_start) + "-" + row_text(play.loop_end);
}

std::string play_clear_loop(studio_play& play) {
  play.has_loop_start = play.has_loop_end = false;
  loop_changed(play);
  return "no loop";
}

bool play_stop_at_end(studio_play& play) {
  // Acts only once the running sound has reached kSongBytes. Paused or not-yet-started states are
  // left alone.
  if (!play.started || play.device->position() < show::kSongBytes) return false;
  play.device->pause();
  play.held = play.device->position();
  play.started = play.playing = false;
  return true;
}
