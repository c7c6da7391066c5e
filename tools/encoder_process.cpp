// Child encoder process: spawn with a pipe on standard input, write, wait.
#include "tools/encoder_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

extern char** environ;

bool encoder_start(encoder_process& encoder, const std::vector<std::string>& args, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int failed = posix_spawnp(&encoder.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (failed) {
    close(fds[1]);
    encoder.pid = -1;
    error = failed == ENOENT ? args[0] + " is not installed (Debian package: " + args[0] + ")"
                             : "cannot start " + args[0] + ": " + std::strerror(failed);
    return false;
  }
  encoder.input = fds[1];
  return true;
}

bool encoder_write(encoder_process& encoder, const void* data, std::size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(encoder.input, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= std::size_t(n);
  }
  return true;
}

namespace {

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void close_input(encoder_process& encoder) {
  if (encoder.input >= 0) close(encoder.input);
  encoder.input = -1;
}

}  // namespace

bool encoder_finish(encoder_process& encoder, std::string& error) {
  close_input(encoder);
  const int status = wait_for(encoder.pid);
  encoder.pid = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = WIFEXITED(status) ? "the encoder failed with exit code " + std::to_string(WEXITSTATUS(status))
                            : "the encoder was stopped by a signal";
  return false;
}

void encoder_abort(encoder_process& encoder) {
  if (encoder.pid < 0) return;
  close_input(encoder);
  kill(encoder.pid, SIGTERM);
  wait_for(encoder.pid);
  encoder.pid = -1;
}
