// One-line messages on stderr, with outside texts escaped.
#include "cli/cli_report.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/printable_text.h"

namespace {

// Read by the signal thread too.
std::atomic<const char*> running_command{nullptr};

}  // namespace

// Relaxed ordering is enough because only the pointer is shared; the text it points to must stay
// valid while reports can still be printed.
void cli_report_command(const char* command) { running_command.store(command, std::memory_order_relaxed); }

std::string cli_report_prefix() {
  const char* command = running_command.load(std::memory_order_relaxed);
  // With no command set, messages start with plain "introtool", as in "introtool: unknown option
  // '-x'".
  return command ? std::string("introtool ") + command : std::string("introtool");
}

std::string cli_quoted(std::string_view text) {
  std::string out = "'";
  printable_text_append(out, text, true);
  return out + "'";
}

std::string cli_one_line(std::string_view text) {
  std::string out;
  printable_text_append(out, text);
  return out;
}

int cli_usage_error(const std::string& message) {
  const std::string prefix = cli_report_prefix();
  // For the command "frame" this prints "introtool frame: --row given twice (see 'introtool frame
  // --help')".
  std::fprintf(stderr, "%s: %s (see '%s --help')\n", prefix.c_str(), cli_one_line(message).c_str(), prefix.c_str());
  return 2;
}

int cli_failure(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", cli_report_prefix().c_str(), cli_one_line(message).c_str());
  return 1;
}

void cli_warning(const std::string& message) {
  std::fprintf(stderr, "%s: warning: %s\n", cli_report_prefix().c_str(), cli_one_line(message).c_str());
}

// Reports the same way cli_failure does, but returns 2, the same code as cli_usage_error.
int cli_input_error(const std::string& message) {
  cli_failure(message);
  return 2;
}

int cli_stdout_done() {
  // errno is cleared first, so a failure that sets no errno is reported as "write error" and not
  // with an older error's text.
  errno = 0;
  // ferror also catches a write to stdout that failed before this flush.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno;
  return cli_failure(std::string("cannot write to standard output: ") +
                     (error ? std::strerror(error) : "write error"));
}
