// introtool's messages. Every failure is one line on stderr, "introtool COMMAND: what went
// wrong", and every text that comes from outside (an argument, a file name, a library's or
// another program's message) is shown quoted with its control characters and the bytes that are
// not UTF-8 escaped (common/printable_text.h), so that it cannot break or garble that line.
//
//   cli_report_command("frame");            // once, in main, before any message
//   return cli_usage_error("--row wants ..."); // bad arguments: exit code 2
//   return cli_input_error("keys.txt:3: ..."); // a bad input file: exit code 2
//   return cli_failure("cannot write ...");    // anything else: exit code 1
//   cli_warning("the sound goes ...");         // said, and the command goes on
//   cli_print_help(name, help); return cli_stdout_done(); // 0, or 1 when stdout failed
#pragma once

#include <string>
#include <string_view>

// Names the running command in every message ("introtool COMMAND: ..."); nullptr for none.
void cli_report_command(const char* command);
// The message prefix: "introtool" or "introtool COMMAND".
std::string cli_report_prefix();

// `text` between single quotes, with newlines, other control bytes, bytes that are not UTF-8,
// quotes and backslashes written as escapes (\n, \t, \x1b, \xff, \', \\).
std::string cli_quoted(std::string_view text);
// `text` with its control characters (and bytes that are not UTF-8) escaped as cli_quoted does, but without quotes
// and with quotes and backslashes left alone: the last guard that keeps a message (say, a
// library's multi-line text inside it) on one line.
std::string cli_one_line(std::string_view text);
// Prints "introtool COMMAND: message (see 'introtool COMMAND --help')" and returns 2.
int cli_usage_error(const std::string& message);
// Prints "introtool COMMAND: message" and returns 1.
int cli_failure(const std::string& message);
// Prints "introtool COMMAND: message" and returns 2: an input file the user gave is wrong.
int cli_input_error(const std::string& message);
// Prints "introtool COMMAND: warning: message"; the command goes on.
void cli_warning(const std::string& message);
// Flushes stdout: 0 when everything printed reached it, otherwise one line naming the reason and 1.
int cli_stdout_done();
