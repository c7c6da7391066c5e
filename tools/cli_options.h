// Splitting a command line into options and operands, with the same rules for every command:
// each option at most once, a value option followed by its value (taken as it stands, even when
// it starts with '-'), no unknown options, and "--" ending the options so that an operand may
// start with '-'. "--help" or "-h" anywhere before "--" asks for the help and nothing else.
// Each option is bound to the field of the command's own struct that receives its value:
//
//   struct frame_fields { const char* row = nullptr; const char* size = nullptr; };
//   constexpr cli_option<frame_fields> kOptions[] = {{"--row", &frame_fields::row},
//                                                    {"--size", &frame_fields::size}};
//   frame_fields fields;
//   cli_args args;
//   if (const int code = cli_split(argc, argv, kOptions, fields, args)) return code;
//   if (args.help) ...
//   if (fields.row) ...
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// An option and the field it fills: its value, "" for a flag, nullptr while absent.
template <class Fields>
struct cli_option {
  const char* name;  // "--row"
  const char* Fields::*field;
  bool takes_value = true;
};

struct cli_args {
  std::vector<std::string> operands;  // everything that is not an option, in order
  bool help = false;
};

// The splitter on names alone: values[k] receives option k's value. argv[0] is the command's
// name. Returns 0 when the line splits, otherwise prints one line and returns 2.
struct cli_option_name {
  const char* name;
  bool takes_value;
};
int cli_split_options(int argc, char** argv, std::span<const cli_option_name> options, const char** values,
                      cli_args& args);

template <class Fields, std::size_t N>
int cli_split(int argc, char** argv, const cli_option<Fields> (&options)[N], Fields& fields, cli_args& args) {
  cli_option_name names[N];
  const char* values[N] = {};
  for (std::size_t k = 0; k < N; ++k) names[k] = {options[k].name, options[k].takes_value};
  if (const int code = cli_split_options(argc, argv, names, values, args)) return code;
  for (std::size_t k = 0; k < N; ++k) fields.*(options[k].field) = values[k];
  return 0;
}
