// introtool: the show's engine used offline; dispatches to one subcommand.
#include <cstdio>
#include <cstring>

#include "tools/cli_report.h"
#include "tools/commands.h"
#include "tools/interruption.h"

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
    {"studio", "edit the choreography in a track grid beside the playing show", cmd_studio},
};

void print_usage() {
  std::printf(
               "usage: introtool COMMAND [OPTIONS]\n"
               "\n"
               "The show's engine used offline.\n"
               "\n"
               "Commands:\n");
  for (const subcommand& c : kSubcommands) std::printf("  %-6s %s\n", c.name, c.summary);
  std::printf("\nRun 'introtool COMMAND --help' for a command's options, 'introtool --version' for the version.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The command is named before the signal thread starts, so that even the earliest
  // interruption is reported under its name.
  const subcommand* command = nullptr;
  for (const subcommand& c : kSubcommands)
    if (argc >= 2 && !std::strcmp(argv[1], c.name)) command = &c;
  if (command) cli_report_command(command->name);
  interruption_begin();
  if (command) return command->run(argc - 1, argv + 1);
  if (argc < 2) return cli_usage_error("no command given");
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    print_usage();
    return cli_stdout_done();
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("introtool %s\n", SHOW_VERSION);
    return cli_stdout_done();
  }
  return cli_usage_error("unknown command " + cli_quoted(argv[1]));
}
