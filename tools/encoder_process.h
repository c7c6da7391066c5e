// An encoder run as a child process (the ffmpeg command line) that reads raw frames on its
// standard input. Started without a shell, so file names reach it as plain arguments.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct encoder_process {
  pid_t pid = -1;
  int input = -1;  // write end of the child's standard input
};

// Starts `args[0]` (looked up on PATH) with `args`. On failure returns false with `error` set
// (naming the program when it is not installed).
bool encoder_start(encoder_process& encoder, const std::vector<std::string>& args, std::string& error);
// Writes all bytes to the child's input; false when the child has gone away.
bool encoder_write(encoder_process& encoder, const void* data, std::size_t bytes);
// Closes the input and waits for the child; false with `error` set unless it exited with 0.
bool encoder_finish(encoder_process& encoder, std::string& error);
// Stops the child at once and waits for it.
void encoder_abort(encoder_process& encoder);
