// Option splitting shared by introtool's commands.
#include "cli/cli_options.h"

#include <cstring>

#include "cli/cli_report.h"

int cli_split_options(int argc, char** argv, std::span<const cli_option_name> options, const char** values,
                      cli_args& args) {
  // The first pass looks only for --help or -h before "--", and before any error check, so
  // "introtool X --bogus --help" prints the help instead of failing, with `values` left as it was.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--"); ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      args.help = true;
      return 0;
    }
  }
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-", and every argument after "--", is an operand.
    if (options_ended || arg[0] != '-' || !std::strcmp(arg, "-")) {
      args.operands.push_back(arg);
      continue;
    }
    if (!std::strcmp(arg, "--")) {
      options_ended = true;
      continue;
    }
    std::size_t k = 0;
    while (k < options.size() && std::strcmp(arg, options[k].name)) ++k;
    if (k == options.size()) return cli_usage_error("unknown option " + cli_quoted(arg));
    // Each values[k] must start as nullptr; a flag's "" is not null, so a repeated flag is refused
    // too.
    if (values[k]) return cli_usage_error(std::string(arg) + " given twice");
    if (options[k].takes_value && i + 1 >= argc) return cli_usage_error(std::string(arg) + " needs a value");
    // The next argument is taken as the value even when it is "--" or starts with '-'.
    values[k] = options[k].takes_value ? argv[++i] : "";
  }
  return 0;
}
