// Running the show as a child process under its own virtual X server, for end-to-end tests:
// start, screenshots of the screen, key presses, and the exit status within a time limit.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A virtual X server on a free display number, stopped when this goes away.
class virtual_screen {
 public:
  explicit virtual_screen(const char* geometry);  // e.g. "1920x1080x24"
  ~virtual_screen();
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

  // The whole screen as 0xRRGGBB pixels, row by row from the top; empty if it cannot be read.
  std::vector<std::uint32_t> grab(int& width, int& height) const;
  // Presses and releases a key, by its X keysym name, through xdotool.
  bool press_key(const char* keysym) const;
  // Waits for the show's window to appear, then runs an xdotool window command on it from
  // another X client (for example "windowclose", which destroys the window).
  bool on_show_window(const char* command) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct exit_status {
  bool exited = false;    // false: still running at the time limit (then killed) or killed by a signal
  int code = -1;
  std::string how;        // how it ended, for messages: "exit 1", "signal 11 (Segmentation fault)", ...
  double seconds = 0.0;   // from start to exit
  std::string errors;     // what it wrote to stderr
};

// The show, started with `environment` entries (NAME=value) replacing or adding to this
// process's environment; entries of the form NAME= with nothing after '=' remove NAME.
class show_process {
 public:
  explicit show_process(const std::vector<std::string>& environment);
  ~show_process();
  bool running();
  // Sends `signal_number` to the show; false if it has ended.
  bool send(int signal_number);
  // Waits up to `limit` seconds for the exit; kills the show if it has not ended by then.
  exit_status wait(double limit);
  double seconds_since_start() const;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  double start_ = 0.0;
  std::string errors_path_;
  exit_status status_;
};
