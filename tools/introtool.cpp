// introtool: the show's engine used offline; dispatches to one subcommand.
#include <cstdio>
#include <cstring>

#include "cli/cli_report.h"
#include "tools/commands.h"
#include "cli/interruption.h"

namespace {

void print_usage() {
  std::printf(
               "usage: introtool COMMAND [OPTIONS]\n"
               "\n"
               "The show's engine used offline.\n"
               "\n"
               "Commands:\n");
  for (const cli_command* c : kCommands) std::printf("  %-6s %s\n", c->name, c->summary);
  std::printf("\nRun 'introtool COMMAND --help' for a command's options, 'introtool --version' for the version.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The command is named before the signal thread starts, so that even the earliest
  // interruption is reported under its name.
  const cli_command* command = nullptr;
  for (const cli_command* c : kCommands)
    if (argc >= 2 && !std::strcmp(argv[1], c->name)) command = c;
  if (command) cli_report_command(command->name);
  interruption_begin();
  if (command) return command->enter(argc - 1, argv + 1);
  if (argc < 2) return cli_usage_error("no command given");
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    print_usage();
    return cli_stdout_done();
  }
  // Not in the help: the man page's COMMANDS section, which release/introtool.6 holds as printed
  // here (tests/tools/man_page_test.sh compares them).
  if (!std::strcmp(argv[1], "--man-commands") && argc == 2) {
    for (const cli_command* c : kCommands) cli_print_man_entry(*c);
    return cli_stdout_done();
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("introtool %s\n", SHOW_VERSION);
    return cli_stdout_done();
  }
  return cli_usage_error("unknown command " + cli_quoted(argv[1]));
}
