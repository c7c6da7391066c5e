// introtool video: placeholder until the subcommand is built.
#include <cstdio>

#include "tools/commands.h"

int cmd_video(int, char**) {
  std::fprintf(stderr, "introtool video: not available yet\n");
  return 1;
}
