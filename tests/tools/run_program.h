// Running introtool (or another program) from a test: exit code and standard output.
#pragma once

#include <string>

struct run_result {
  int exit_code;  // -1 when the program did not exit normally
  std::string out;
};

// Runs `command` through the shell with stderr discarded; collects stdout.
run_result run_program(const std::string& command);
