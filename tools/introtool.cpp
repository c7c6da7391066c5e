// introtool: the show's engine used offline; dispatches to one subcommand.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

struct subcommand {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);
};

constexpr subcommand kSubcommands[] = {
    {"data", "print the built-in tables as one JSON object", cmd_data},
    {"audio", "render the soundtrack to a WAV or FLAC file", cmd_audio},
    {"frame", "render one frame of the show to a PNG file", cmd_frame},
    {"video", "capture the whole show (or part of it) as a video", cmd_video},
};

void print_usage(std::FILE* to) {
  std::fprintf(to,
               "usage: introtool COMMAND [OPTIONS]\n"
               "\n"
               "The show's engine used offline.\n"
               "\n"
               "Commands:\n");
  for (const subcommand& c : kSubcommands) std::fprintf(to, "  %-6s %s\n", c.name, c.summary);
  std::fprintf(to, "\nRun 'introtool COMMAND --help' for a command's options.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    print_usage(stderr);
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    print_usage(stdout);
    return 0;
  }
  for (const subcommand& c : kSubcommands)
    if (!std::strcmp(argv[1], c.name)) return c.run(argc - 1, argv + 1);
  std::fprintf(stderr, "introtool: unknown command '%s' (see 'introtool --help')\n", argv[1]);
  return 2;
}
