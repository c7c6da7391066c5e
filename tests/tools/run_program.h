// Running a program from a test, without a shell: its exit status, standard output and standard
// error. Arguments reach the program as they are, so file names may hold spaces or newlines.
//
//   run_result r = run_program({INTROTOOL_PATH, "frame", "--row", "3", out});
//   // r.exit_code, r.out, r.err
//
// A program that the test signals while it runs is started with program_start and collected
// with program_wait. Standard output and standard error go to unnamed temporary files, so any
// number of tests may run at once.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct run_result {
  int exit_code = -1;  // -1 unless the program exited normally
  int signal = 0;      // the signal that ended it, 0 if it exited
  std::string out;     // standard output (empty when it went to stdout_path)
  std::string err;     // standard error
};

struct run_options {
  std::string stdout_path;  // when set, standard output goes to this existing file (opened for writing)
};

// A program started in the background.
struct running_program {
  pid_t pid = -1;
  int out_fd = -1;
  int err_fd = -1;
};

// Starts argv[0] (looked up on PATH) with `argv`; false if it could not be started.
bool program_start(running_program& program, const std::vector<std::string>& argv, const run_options& options = {});
// Waits for the program to end and collects what it wrote.
run_result program_wait(running_program& program);
// Starts the program and waits for it; exit_code is -1 if it could not be started.
run_result run_program(const std::vector<std::string>& argv, const run_options& options = {});
