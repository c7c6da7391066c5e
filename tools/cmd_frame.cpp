// introtool frame: placeholder until the subcommand is built.
#include <cstdio>

#include "tools/commands.h"

int cmd_frame(int, char**) {
  std::fprintf(stderr, "introtool frame: not available yet\n");
  return 1;
}
