// introtool data: placeholder until the subcommand is built.
#include <cstdio>

#include "tools/commands.h"

int cmd_data(int, char**) {
  std::fprintf(stderr, "introtool data: not available yet\n");
  return 1;
}
