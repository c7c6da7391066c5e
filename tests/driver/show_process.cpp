// The show as a child process under a virtual X server (Xvfb), for end-to-end tests.
#include "tests/driver/show_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// This process's environment with `changes` applied (NAME=value sets, NAME= removes).
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  // The name is the text before the first '='; an entry without '=' is its own name.
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    // An inherited entry is dropped when any change names the same variable, so both NAME=value
    // and NAME= take it out.
    for (const std::string& c : changes) replaced |= name_of(c) == name_of(*e);
    if (!replaced) result.emplace_back(*e);
  }
  // Only entries with a value are added back; NAME= ends in '=' and so only removes.
  for (const std::string& c : changes)
    if (c.back() != '=') result.push_back(c);
  return result;
}

// Builds a null-terminated argv/envp array pointing into `strings`, which must outlive it and not
// be resized meanwhile.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

virtual_screen::virtual_screen(const char* geometry) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // With -displayfd Xvfb picks a free display number itself and writes it to the pipe's write end.
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   geometry, "-nolisten", "tcp"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = pointers(args);
  const bool spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read sees end of file if Xvfb dies without writing,
  // instead of blocking for ever.
  close(fds[1]);
  if (!spawned) {
    pid_ = -1;
    close(fds[0]);
    return;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

virtual_screen::~virtual_screen() {
  // The server is stopped even when no display number was read, as long as it was spawned.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::vector<std::uint32_t> virtual_screen::grab(int& width, int& height) const {
  std::vector<std::uint32_t> pixels;
  Display* x = XOpenDisplay(display_.c_str());
  if (!x) return pixels;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  XGetWindowAttributes(x, root, &attributes);
  width = attributes.width;
  height = attributes.height;
  // If the image cannot be read, pixels stays empty while width and height are still set.
  if (XImage* image = XGetImage(x, root, 0, 0, width, height, AllPlanes, ZPixmap)) {
    pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int xx = 0; xx < width; ++xx)
        pixels[std::size_t(y) * width + xx] = std::uint32_t(XGetPixel(image, xx, y) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return pixels;
}

bool virtual_screen::press_key(const char* keysym) const {
  // The DISPLAY prefix sets the variable for xdotool alone; system returns 0 only when xdotool
  // exits 0.
  const std::string command = "DISPLAY=" + display_ + " xdotool key " + keysym;
  return std::system(command.c_str()) == 0;
}

bool virtual_screen::on_show_window(const char* command) const {
  // --sync waits for a visible window of class intro, bounded by timeout 60; `command` is appended
  // as further xdotool commands, e.g. "sleep 0.7 windowclose", and an empty one only waits.
  const std::string line =
      "DISPLAY=" + display_ + " timeout 60 xdotool search --sync --onlyvisible --class intro " + command;
  return std::system(line.c_str()) == 0;
}

show_process::show_process(const std::vector<std::string>& environment) {
  char path[] = "/tmp/show_stderr_XXXXXX";
  // The file is only created here; the child opens it by path for its stderr.
  const int fd = mkstemp(path);
  if (fd < 0) return;
  close(fd);
  errors_path_ = path;
  std::vector<std::string> env = environment_with(environment);
  std::vector<char*> envp = pointers(env);
  std::vector<std::string> args = {INTRO_PATH};
  std::vector<char*> argv = pointers(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, path, O_WRONLY | O_TRUNC, 0);
  // All times are measured from just before the spawn.
  start_ = now_seconds();
  if (posix_spawn(&pid_, INTRO_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

show_process::~show_process() {
  // A limit of 0 has already passed, so wait kills and reaps the child at once.
  if (pid_ > 0 && running()) wait(0.0);
  if (!errors_path_.empty()) unlink(errors_path_.c_str());
}

bool show_process::running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  // With WNOHANG, 0 means still running; any other result, an error included, marks the child as
  // ended.
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  reaped_ = true;
  status_.seconds = seconds_since_start();
  status_.exited = WIFEXITED(status);
  status_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  status_.how = WIFEXITED(status) ? "exit " + std::to_string(status_.code)
                                  : "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return false;
}

// running() comes first so a reaped pid is never signalled.
bool show_process::send(int signal_number) { return running() && kill(pid_, signal_number) == 0; }

exit_status show_process::wait(double limit) {
  // The limit counts from the start of the show, not from this call, so callers pass e.g. pressed
  // + kIterationLimit; the poll runs every 50 ms.
  while (running() && seconds_since_start() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // After the kill, exited stays false and code stays -1.
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
    status_.seconds = seconds_since_start();
    status_.how = "still running " + std::to_string(int(limit)) + " s after its start, then killed";
  }
  // stderr is read however the show ended.
  std::ifstream in(errors_path_);
  status_.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return status_;
}

double show_process::seconds_since_start() const { return now_seconds() - start_; }
