// Splitting a command line into options and operands, with the same rules for every command:
// each option at most once, a value option followed by its value (taken as it stands, even when
// it starts with '-'), no unknown options, and "--" ending the options so that an operand may
// start with '-'. "--help" or "-h" anywhere before "--" asks for the help and nothing else.
// A command describes its options once, in cli/cli_command.h, whose entry calls the splitter.
#pragma once

#include <span>
#include <string>
#include <vector>

struct cli_args {
  std::vector<std::string> operands;  // everything that is not an option, in order
  bool help = false;
};

// values[k] receives option k's value: "" for a flag, nullptr while absent. argv[0] is the
// command's name. Returns 0 when the line splits, otherwise prints one line and returns 2.
struct cli_option_name {
  const char* name;
  bool takes_value;
};
int cli_split_options(int argc, char** argv, std::span<const cli_option_name> options, const char** values,
                      cli_args& args);

