// An encoder run as a child process (the ffmpeg command line) that reads raw frames on its
// standard input. Started without a shell, so file names reach it as plain arguments; its
// standard error goes to a log file of the caller's, never to the terminal. While it runs, an
// interruption of introtool stops it (interruption.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct encoder_process {
  pid_t pid = -1;
  int input = -1;  // write end of the child's standard input
};

// True when `program` is an executable file on PATH; otherwise false with `error` naming the
// Debian package to install.
bool encoder_installed(const std::string& program, std::string& error);
// Starts `args[0]` (looked up on PATH) with `args`, its standard error on `log_fd` and the
// descriptors `pass_fds` given to it as 3, 4, ... (so that it can open them as /dev/fd/3, ...).
// On failure returns false with `error` set.
bool encoder_start(encoder_process& encoder, const std::vector<std::string>& args, int log_fd,
                   const std::vector<int>& pass_fds, std::string& error);
// Writes all bytes to the child's input; false when the child has gone away.
bool encoder_write(encoder_process& encoder, const void* data, std::size_t bytes);
// Closes the input and waits for the child; false with `error` set unless it exited with 0.
bool encoder_finish(encoder_process& encoder, std::string& error);
