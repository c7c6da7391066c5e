// Redirecting the C runtime's stderr (descriptor 2) to NUL for a while; only used before other
// threads start.
#include "driver/quiet_stderr.h"

#include <fcntl.h>
#include <io.h>

quiet_stderr::quiet_stderr() : saved_(_dup(2)) {
  const int null = _open("NUL", _O_WRONLY);
  if (saved_ >= 0 && null >= 0) _dup2(null, 2);
  if (null >= 0) _close(null);
}

quiet_stderr::~quiet_stderr() {
  if (saved_ < 0) return;
  _dup2(saved_, 2);
  _close(saved_);
}
