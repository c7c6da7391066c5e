// The signal thread and the registry of temporary files and child processes.
#include "cli/interruption.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_report.h"

namespace {

// The signals whose default action ends the process, besides the real-time ones; SIGKILL
// cannot be caught, and SIGPIPE and SIGXFSZ are ignored instead.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,    SIGTRAP,  SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2,   SIGALRM,  SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,     SIGPWR,   SIGSYS};

// As many files and children as the commands register: none is ever left out.
struct {
  std::mutex lock;
  std::vector<std::string> files;
  std::vector<pid_t> children;
} registry;

// What runs before the cleanup (interruption_final_step).
std::atomic<std::string (*)()> final_step;

// Set once by interruption_begin, before any other thread exists.
struct {
  sigset_t taken;              // blocked and waited for by the signal thread
  sigset_t ignored_at_start;   // left ignored, here and in children
} signals;

bool ignored_now(int signal_number) {
  struct sigaction action {};
  return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void take_unless_ignored(int signal_number) {
  if (ignored_now(signal_number))
    sigaddset(&signals.ignored_at_start, signal_number);
  else
    sigaddset(&signals.taken, signal_number);
}

// "SIGTERM", "SIGRTMIN+2".
std::string signal_name(int signal_number) {
  if (const char* abbreviation = sigabbrev_np(signal_number)) return std::string("SIG") + abbreviation;
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX)
    return "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
  return "signal " + std::to_string(signal_number);
}

[[noreturn]] void clean_up_and_stop(int signal_number) {
  const auto step = final_step.load(std::memory_order_relaxed);
  const std::string last_words = step ? step() : std::string();
  registry.lock.lock();
  for (const pid_t child : registry.children) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  registry.children.clear();
  for (const std::string& file : registry.files) unlink(file.c_str());
  registry.files.clear();
  // A progress bar may be on the terminal's last line: end it first.
  std::fprintf(stderr, "%s%s: interrupted by %s%s\n", isatty(STDERR_FILENO) ? "\n" : "", cli_report_prefix().c_str(),
               signal_name(signal_number).c_str(), last_words.c_str());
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
  int signal_number = 0;
  while (sigwait(&signals.taken, &signal_number) != 0) {
  }
  clean_up_and_stop(signal_number);
}

}  // namespace

void interruption_begin() {
  sigemptyset(&signals.taken);
  sigemptyset(&signals.ignored_at_start);
  for (const int signal_number : kEndingSignals) take_unless_ignored(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) take_unless_ignored(signal_number);
  if (ignored_now(SIGPIPE)) sigaddset(&signals.ignored_at_start, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &signals.taken, nullptr);
  // A reader that goes away, or a file grown past the size limit, shows as a failed write.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  std::thread(wait_for_signals).detach();
}

interruption_hold::interruption_hold() { registry.lock.lock(); }
interruption_hold::~interruption_hold() { registry.lock.unlock(); }

void interruption_final_step(std::string (*step)()) { final_step.store(step, std::memory_order_relaxed); }

void interruption_track_file(const std::string& path) { registry.files.push_back(path); }

void interruption_forget_file(const std::string& path) { std::erase(registry.files, path); }

void interruption_track_child(pid_t pid) {
  if (pid > 0) registry.children.push_back(pid);
}

void interruption_forget_child(pid_t pid) { std::erase(registry.children, pid); }

void interruption_child_attributes(posix_spawnattr_t* attributes) {
  // SIGXFSZ stays ignored: the child then reports a file grown too large as a write error.
  sigset_t none, defaults = signals.taken;
  sigemptyset(&none);
  if (!sigismember(&signals.ignored_at_start, SIGPIPE)) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(attributes, &none);
  posix_spawnattr_setsigdefault(attributes, &defaults);
  posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}
