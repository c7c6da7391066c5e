// Preloaded into introtool by a test (LD_PRELOAD): the kernel's random bytes become zeros, so
// that the name of the next temporary file is known in advance and can be taken first.
#include <sys/random.h>

#include <cstring>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  std::memset(buffer, 0, length);
  return ssize_t(length);
}
