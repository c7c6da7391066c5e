// One description of each introtool command: its name, summary, usage, options with their value
// names and help, its text, and the function that runs it on the split fields. From it come the
// command table, `introtool COMMAND --help`, the command's entry (split the line, answer --help,
// run) and the command's entry in the man page (`introtool --man-commands`).
//
//   struct frame_fields { const char *row, *size; };
//   int run_frame(const frame_fields& fields, const std::vector<std::string>& operands);
//   const cli_description<frame_fields>& frame_description() {
//     static const cli_description<frame_fields> d = {
//         .usage = {"--row R [--size WxH] OUT.png"}, .about = "Renders ...",
//         .options = {{&frame_fields::row, {"--row", "R", "row position, ..."}}, ...},
//         .run = run_frame};
//     return d;
//   }
//   extern const cli_command kFrameCommand = cli_command_of<frame_fields, frame_description>("frame", "...");
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_report.h"

// An option as the help and the man page show it.
struct cli_option_text {
  const char* name;   // "--row"
  const char* value;  // "R", or nullptr for a flag
  std::string help;   // one paragraph, wrapped when printed
};

// Everything the help and the man page say about a command.
struct cli_help {
  std::vector<std::string> usage;  // synopses, each after "introtool NAME "
  std::string about;               // paragraphs separated by "\n\n", wrapped when printed
  std::vector<cli_option_text> options;
  std::string notes;  // text after the options, printed as it stands (in the page, unfilled)
};

template <class Fields>
struct cli_bound_option {
  const char* Fields::*field;  // receives the value, "" for a flag, nullptr while absent
  cli_option_text text;
};

template <class Fields>
struct cli_description {
  std::vector<std::string> usage;
  std::string about;
  std::vector<cli_bound_option<Fields>> options;
  std::string notes = {};
  // Runs the command on its split line; returns the exit code.
  int (*run)(const Fields& fields, const std::vector<std::string>& operands);
};

struct cli_command {
  const char* name;
  const char* summary;
  cli_help (*help)();
  int (*enter)(int argc, char** argv);  // argv[0] is the command's name
};

// The help as `introtool NAME --help` prints it.
void cli_print_help(const char* name, const cli_help& help);
// The command's entry in the man page's COMMANDS section, in roff.
void cli_print_man_entry(const cli_command& command);

template <class Fields, const cli_description<Fields>& (*Describe)()>
cli_help cli_help_of() {
  const cli_description<Fields>& d = Describe();
  cli_help help{d.usage, d.about, {}, d.notes};
  for (const cli_bound_option<Fields>& o : d.options) help.options.push_back(o.text);
  return help;
}

// The whole command: splits the line by the described options, answers --help, runs.
template <class Fields, const cli_description<Fields>& (*Describe)()>
int cli_enter(int argc, char** argv) {
  const cli_description<Fields>& d = Describe();
  std::vector<cli_option_name> names;
  for (const cli_bound_option<Fields>& o : d.options) names.push_back({o.text.name, o.text.value != nullptr});
  std::vector<const char*> values(names.size());
  cli_args args;
  if (const int code = cli_split_options(argc, argv, names, values.data(), args)) return code;
  if (args.help) {
    cli_print_help(argv[0], cli_help_of<Fields, Describe>());
    return cli_stdout_done();
  }
  Fields fields{};
  for (std::size_t k = 0; k < names.size(); ++k) fields.*(d.options[k].field) = values[k];
  return d.run(fields, args.operands);
}

template <class Fields, const cli_description<Fields>& (*Describe)()>
constexpr cli_command cli_command_of(const char* name, const char* summary) {
  return {name, summary, &cli_help_of<Fields, Describe>, &cli_enter<Fields, Describe>};
}
