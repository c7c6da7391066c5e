// Splitting a command line into options and operands, with the same rules for every command:
// each option at most once, a value option followed by its value (taken as it stands, even when
// it starts with '-'), no unknown options, and "--" ending the options so that an operand may
// start with '-'. "--help" or "-h" anywhere before "--" asks for the help and nothing else.
//
//   enum { kRow, kSize };
//   constexpr cli_option kOptions[] = {{"--row", true}, {"--size", true}};
//   cli_args args;
//   if (const int code = cli_split(argc, argv, kOptions, args)) return code;
//   if (args.help) ...
//   if (const char* row = args.value[kRow]) ...
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMaxCliOptions = 8;

struct cli_option {
  const char* name;  // "--row"
  bool takes_value;
};

struct cli_args {
  const char* value[kMaxCliOptions] = {};  // per option: its value ("" for a flag), nullptr when absent
  std::vector<std::string> operands;       // everything that is not an option, in order
  bool help = false;
};

// argv[0] is the command's name. Returns 0 when the line splits, otherwise prints one line and
// returns 2.
int cli_split_options(int argc, char** argv, std::span<const cli_option> options, cli_args& args);

template <std::size_t N>
int cli_split(int argc, char** argv, const cli_option (&options)[N], cli_args& args) {
  static_assert(N <= kMaxCliOptions, "raise kMaxCliOptions");
  return cli_split_options(argc, argv, options, args);
}
