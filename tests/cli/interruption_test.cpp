// The interruption registry on its own: however many temporary files and children a command
// registers, a signal removes every file and stops every child still registered, and leaves
// what was forgotten.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/interruption.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 9;     // more than any command registers today
constexpr int kChildren = 5;
constexpr int kForgotten = 4;  // as a file renamed into place: forgotten, so kept

extern "C" char** environ;

pid_t start_sleeper() {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  interruption_child_attributes(&attributes);
  char sleep_name[] = "sleep", seconds[] = "600";
  char* argv[] = {sleep_name, seconds, nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, "sleep", nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return failed ? -1 : pid;
}

// In a child process of the test: registers the files and the sleepers, reports the sleepers'
// ids on `report`, and sends itself SIGTERM.
[[noreturn]] void register_and_interrupt(const fs::path& dir, int report) {
  interruption_begin();
  for (int i = 0; i < kFiles; ++i) {
    interruption_hold hold;
    const std::string file = (dir / std::to_string(i)).string();
    std::ofstream(file) << i;
    interruption_track_file(file);
  }
  {
    interruption_hold hold;
    interruption_forget_file((dir / std::to_string(kForgotten)).string());
  }
  for (int i = 0; i < kChildren; ++i) {
    interruption_hold hold;
    const pid_t pid = start_sleeper();
    if (pid <= 0) _exit(3);
    interruption_track_child(pid);
    if (write(report, &pid, sizeof pid) != sizeof pid) _exit(3);
  }
  close(report);
  kill(getpid(), SIGTERM);
  for (;;) pause();
}

TEST(Interruption, RemovesEveryRegisteredFileAndStopsEveryChild) {
  const fs::path dir = fs::temp_directory_path() / ("interruption_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipe_ends[0]);
    register_and_interrupt(dir, pipe_ends[1]);
  }
  close(pipe_ends[1]);
  std::vector<pid_t> sleepers;
  for (pid_t sleeper = 0; read(pipe_ends[0], &sleeper, sizeof sleeper) == sizeof sleeper;) sleepers.push_back(sleeper);
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  ASSERT_EQ(int(sleepers.size()), kChildren);
  for (const pid_t sleeper : sleepers)
    EXPECT_TRUE(kill(sleeper, 0) == -1 && errno == ESRCH) << "child " << sleeper << " still runs";
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(fs::exists(dir / std::to_string(i)), i == kForgotten) << "file " << i;
  fs::remove_all(dir);
}

}  // namespace
