// The signal thread and the registry of temporary files and child processes.
#include "tools/interruption.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "tools/cli_report.h"

namespace {

constexpr int kMaxFiles = 4;
constexpr int kMaxChildren = 2;

struct {
  std::mutex lock;
  std::string files[kMaxFiles];  // empty: a free slot
  pid_t children[kMaxChildren];  // 0: a free slot
} registry;

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

[[noreturn]] void clean_up_and_stop(int signal_number) {
  registry.lock.lock();
  for (pid_t& child : registry.children) {
    if (child <= 0) continue;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    child = 0;
  }
  for (std::string& file : registry.files) {
    if (!file.empty()) unlink(file.c_str());
    file.clear();
  }
  // A progress bar may be on the terminal's last line: end it first.
  std::fprintf(stderr, "%s%s: interrupted by SIG%s\n", isatty(STDERR_FILENO) ? "\n" : "", cli_report_prefix().c_str(),
               sigabbrev_np(signal_number));
  std::fflush(stderr);
  // End by the signal itself, so that the parent sees why.
  signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void wait_for_signals() {
  const sigset_t set = stop_signals();
  int signal_number = 0;
  while (sigwait(&set, &signal_number) != 0) {
  }
  clean_up_and_stop(signal_number);
}

}  // namespace

void interruption_begin() {
  const sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A reader that goes away shows as a failed write, not as a signal.
  signal(SIGPIPE, SIG_IGN);
  std::thread(wait_for_signals).detach();
}

interruption_hold::interruption_hold() { registry.lock.lock(); }
interruption_hold::~interruption_hold() { registry.lock.unlock(); }

void interruption_track_file(const std::string& path) {
  for (std::string& file : registry.files)
    if (file.empty()) {
      file = path;
      return;
    }
}

void interruption_forget_file(const std::string& path) {
  for (std::string& file : registry.files)
    if (file == path) file.clear();
}

void interruption_track_child(pid_t pid) {
  for (pid_t& child : registry.children)
    if (child == 0) {
      child = pid;
      return;
    }
}

void interruption_forget_child(pid_t pid) {
  for (pid_t& child : registry.children)
    if (child == pid) child = 0;
}

void interruption_child_attributes(posix_spawnattr_t* attributes) {
  sigset_t none, defaults = stop_signals();
  sigemptyset(&none);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(attributes, &none);
  posix_spawnattr_setsigdefault(attributes, &defaults);
  posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}
