// A one-line progress bar on stderr for long offline work: items done, rate and time left.
// Draws only when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

class progress_bar {
 public:
  progress_bar(std::int64_t total, const char* unit);
  // Redraws the line for `done` items (at most a few times a second, and always at the end).
  void update(std::int64_t done);
  // Ends the line.
  void finish();

 private:
  std::int64_t total_;
  const char* unit_;
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};
