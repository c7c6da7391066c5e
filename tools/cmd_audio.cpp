// introtool audio: placeholder until the subcommand is built.
#include <cstdio>

#include "tools/commands.h"

int cmd_audio(int, char**) {
  std::fprintf(stderr, "introtool audio: not available yet\n");
  return 1;
}
