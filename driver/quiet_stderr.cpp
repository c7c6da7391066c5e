// Redirecting file descriptor 2 to /dev/null for a while; only used before other threads start.
#include "driver/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

quiet_stderr::quiet_stderr() : saved_(dup(2)) {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null >= 0) dup2(null, 2);
  if (null >= 0) close(null);
}

quiet_stderr::~quiet_stderr() {
  if (saved_ < 0) return;
  dup2(saved_, 2);
  close(saved_);
}
