// Keeps what system libraries print on stderr while they probe for a display or a sound device
// away from the viewer: the show reports the outcome itself, in one line.
#pragma once

class quiet_stderr {
 public:
  quiet_stderr();   // stderr goes to /dev/null from here...
  ~quiet_stderr();  // ...until here
  quiet_stderr(const quiet_stderr&) = delete;
  quiet_stderr& operator=(const quiet_stderr&) = delete;

 private:
  int saved_;
};
