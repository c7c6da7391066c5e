// popen-based runner for tests of command-line programs.
#include "tests/tools/run_program.h"

#include <sys/wait.h>

#include <cstdio>

run_result run_program(const std::string& command) {
  const std::string quiet = command + " 2>/dev/null";
  std::FILE* p = popen(quiet.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
