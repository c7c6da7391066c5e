// Child encoder process: spawn with a pipe on standard input, write, wait.
#include "tools/encoder_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/interruption.h"

extern char** environ;

namespace {

// The lowest number that the passed descriptors are copied to before the child gets them as 3, 4,
// ...; it has to lie above 3 plus the count of descriptors passed.
constexpr int kHighDescriptors = 100;

}  // namespace

bool encoder_installed(const std::string& program, std::string& error) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  // Walks PATH entry by entry, with an empty entry standing for the current folder: "/usr/bin:"
  // tries /usr/bin/ffmpeg, then ./ffmpeg, because the loop also runs once with start equal to the
  // length.
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string file = folder + "/" + program;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  error = program + " is not installed (Debian package: " + program + ")";
  return false;
}

bool encoder_start(encoder_process& encoder, const std::vector<std::string>& args, int log_fd,
                   const std::vector<int>& pass_fds, std::string& error) {
  int fds[2];
  // Both ends are close-on-exec, so the child holds only the read end that is moved onto its
  // standard input, and never a write end that would keep it from seeing end of file.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log_fd, STDERR_FILENO);
  // Copies above the numbers they move to, so that no move overwrites a descriptor still to move.
  std::vector<int> high;
  for (const int fd : pass_fds) high.push_back(fcntl(fd, F_DUPFD_CLOEXEC, kHighDescriptors));
  // The i-th descriptor of pass_fds becomes 3 + i in the child; the high copies themselves close
  // at exec.
  for (std::size_t i = 0; i < high.size(); ++i) posix_spawn_file_actions_adddup2(&actions, high[i], int(3 + i));
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  interruption_child_attributes(&attributes);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int failed;
  {
    // Spawning and tracking happen under the same hold that wait_for takes for reaping and
    // forgetting, so the child's tracking changes together with its existence.
    interruption_hold hold;
    failed = posix_spawnp(&encoder.pid, argv[0], &actions, &attributes, argv.data(), environ);
    if (!failed) interruption_track_child(encoder.pid);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent keeps only the write end, so once the child exits, a write finds no reader instead
  // of filling a pipe nobody drains.
  for (const int fd : high)
    if (fd >= 0) close(fd);
  close(fds[0]);
  if (failed) {
    close(fds[1]);
    encoder.pid = -1;
    // posix_spawnp returns the error number itself rather than setting errno.
    error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return false;
  }
  encoder.input = fds[1];
  return true;
}

bool encoder_write(encoder_process& encoder, const void* data, std::size_t bytes) {
  const char* p = static_cast<const char*>(data);
  // A large frame may be taken in several partial writes; a write of 0 bytes counts as failure, so
  // the loop cannot spin forever.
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

// Waits for the child to end without reaping it, then reaps it under the interruption lock, so
// that the interruption thread never signals a process ID that has been reaped (and so may
// belong to another process).
int wait_for(pid_t pid) {
  siginfo_t info{};
  while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  interruption_hold hold;
  int status = 0;
  waitpid(pid, &status, 0);
  interruption_forget_child(pid);
  return status;
}

void close_input(encoder_process& encoder) {
  if (encoder.input >= 0) close(encoder.input);
  encoder.input = -1;
}

}  // namespace

// The input is closed first: the child sees end of file and can finish its output, while waiting
// with the pipe open would never end.
bool encoder_finish(encoder_process& encoder, std::string& error) {
  close_input(encoder);
  const int status = wait_for(encoder.pid);
  encoder.pid = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = WIFEXITED(status) ? "the encoder failed with exit code " + std::to_string(WEXITSTATUS(status))
                            : "the encoder was stopped by a signal";
  return false;
}
