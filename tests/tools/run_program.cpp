// Child programs for tests: posix_spawn with standard output and error in unlinked temporary files.
#include "tests/tools/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Passed to posix_spawnp so the child gets this process's environment.
extern char** environ;

namespace {

// An unnamed file in the temporary folder, readable and writable through the returned descriptor.
int scratch_file() {
  // Falls back to /tmp when TMPDIR is unset or empty.
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/run_program_XXXXXX";
  // O_CLOEXEC keeps the descriptor out of other children; this child still gets it, as dup2 gives
  // the new standard descriptor no close-on-exec flag.
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  // Unlinked at once, so the file disappears with its last descriptor even if the test dies; -1 is
  // returned when creation fails.
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[65536];
  off_t at = 0;
  // pread from offset 0 reads everything the child wrote, regardless of where its writes left the
  // shared file offset; reading stops at end of file or on an error.
  for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, std::size_t(n));
  close(fd);
  return text;
}

}  // namespace

bool program_start(running_program& program, const std::vector<std::string>& argv, const run_options& options) {
  // Without O_CREAT a given stdout_path must already exist.
  program.out_fd = options.stdout_path.empty() ? scratch_file() : open(options.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
  program.err_fd = scratch_file();
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, program.out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, program.err_fd, STDERR_FILENO);
  // The signals the tests send take their default action in the program, also when this test
  // was started from a shell that ignores them (a background job ignores SIGINT).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // A failed descriptor or an empty argv skips the spawn; posix_spawnp looks the program up in
  // PATH.
  const bool started = program.out_fd >= 0 && program.err_fd >= 0 && !argv.empty() &&
                       posix_spawnp(&program.pid, args[0], &actions, &attributes, args.data(), environ) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy of a named output, so the parent's is closed at once and nothing is
  // read back from it.
  if (!options.stdout_path.empty() && program.out_fd >= 0) {
    close(program.out_fd);
    program.out_fd = -1;
  }
  // On failure every descriptor is closed and pid is -1, so program_wait returns a default result.
  if (!started) {
    program.pid = -1;
    if (program.out_fd >= 0) close(program.out_fd);
    if (program.err_fd >= 0) close(program.err_fd);
    program.out_fd = program.err_fd = -1;
  }
  return started;
}

run_result program_wait(running_program& program) {
  run_result result;
  if (program.pid < 0) return result;
  int status = 0;
  // A wait cut short by a signal is retried.
  while (waitpid(program.pid, &status, 0) < 0 && errno == EINTR) {
  }
  program.pid = -1;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (program.out_fd >= 0) result.out = read_all(program.out_fd);
  result.err = read_all(program.err_fd);
  program.out_fd = program.err_fd = -1;
  return result;
}

run_result run_program(const std::vector<std::string>& argv, const run_options& options) {
  running_program program;
  // A program that could not start gives a default run_result.
  if (!program_start(program, argv, options)) return {};
  return program_wait(program);
}
