// What happens when introtool is interrupted: every signal whose default action ends a process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals, ...; all
// but SIGKILL, which cannot be caught), in any phase of any command, stops the child processes
// and removes the temporary files registered here, prints one line, and ends the process by
// that signal. A signal that was ignored when introtool started (nohup, trap '' HUP) stays
// ignored, for introtool and its children. SIGPIPE and SIGXFSZ are ignored, so that a reader
// that goes away or a file size limit shows as a failed write (EPIPE, EFBIG) and is reported.
// The signals are blocked in every thread and taken by a thread of their own, so the cleanup
// runs as ordinary code under a lock; whatever creates
// or removes a temporary file, or starts or reaps a child, does so under that lock, so that an
// interruption sees either the whole step or none of it. An output file renamed into place
// under the lock is never removed: it is complete.
//
//   interruption_begin();                  // first thing in main, before any thread exists
//   {
//     interruption_hold hold;              // while creating a temporary file
//     fd = open(temp, O_CREAT | O_EXCL ...);
//     interruption_track_file(temp);
//   }
//   ...
//   {
//     interruption_hold hold;              // while renaming it into place (or removing it)
//     rename(temp, out);
//     interruption_forget_file(temp);
//   }
//
// Children are started with interruption_child_attributes (nothing blocked, default dispositions)
// and tracked while they run; see encoder_process.cpp for the order of reaping.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <mutex>
#include <string>

// Blocks the signals in the calling thread (and so in every thread started later) and starts
// the thread that waits for them.
void interruption_begin();

// Holds the cleanup off while alive.
class interruption_hold {
 public:
  interruption_hold();
  ~interruption_hold();
  interruption_hold(const interruption_hold&) = delete;
  interruption_hold& operator=(const interruption_hold&) = delete;
};

// A step that the signal thread runs first when a signal ends introtool, outside any hold (it
// may write a file through output_file); what it returns is added to the line "interrupted by
// SIGNAL". The studio keeps unsaved edits this way.
void interruption_final_step(std::string (*step)());

// Under a hold: the temporary files to remove, and the child processes to stop, on interruption.
void interruption_track_file(const std::string& path);
void interruption_forget_file(const std::string& path);
void interruption_track_child(pid_t pid);
void interruption_forget_child(pid_t pid);

// Fills `attributes` so that a child starts with no signal blocked, the default action for the
// signals that introtool takes and for SIGPIPE, and the signals ignored at start still ignored.
void interruption_child_attributes(posix_spawnattr_t* attributes);
