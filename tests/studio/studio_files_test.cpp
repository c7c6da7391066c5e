// The studio's look at its files: a save in place that keeps the size and puts the modification
// time back still counts as a change (by its status change time), and a look without one does not.
#include "studio/studio_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct stat stat_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

TEST(WatchedFile, ASameSizeSaveWithItsTimePutBack) {
  const fs::path dir = fs::temp_directory_path() / ("studio_files_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path keys = dir / "keys.txt", probe = dir / "probe";
  std::ofstream(keys) << "zoom 0 1 step\n";
  std::ofstream(probe) << "";
  watched_file watched;
  watched.path = keys.string();
  EXPECT_TRUE(watched_file_changed(watched));  // the first look
  EXPECT_FALSE(watched_file_changed(watched));
  const struct stat before = stat_of(keys);
  // The file system's clock moves in ticks: wait until a status change would show a new time.
  while (chmod(probe.c_str(), 0600) == 0 && same_time(stat_of(probe).st_ctim, before.st_ctim)) chmod(probe.c_str(), 0644);
  std::ofstream(keys, std::ios::in | std::ios::out) << "zoom 0 2 step\n";
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, keys.c_str(), times, 0), 0);
  const struct stat after = stat_of(keys);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_TRUE(same_time(after.st_mtim, before.st_mtim));
  EXPECT_TRUE(watched_file_changed(watched));
  EXPECT_FALSE(watched_file_changed(watched));
  fs::remove_all(dir);
}

}  // namespace
