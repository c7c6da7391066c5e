// The output-file helper on its own, for each thing an output's name can hold: what it opens,
// where the bytes end up, what becomes of the name, and the temporary name it uses; a FIFO never
// waited on; the temporary file on disk before its rename.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "tests/tools/flipping_link.h"

namespace fs = std::filesystem;

namespace {

// The file system calls the safe writer makes to put a file in place, in order, as
// "fsync INODE" and "rename FROM TO" (seen by the definitions below, which stand in for the C
// library's and call it).
struct {
  std::mutex lock;
  std::vector<std::string> calls;
} seen;

void note(const std::string& call) {
  std::lock_guard<std::mutex> hold(seen.lock);
  seen.calls.push_back(call);
}

}  // namespace

extern "C" int fsync(int fd) {
  struct stat st {};
  fstat(fd, &st);
  note("fsync " + std::to_string(st.st_ino));
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  note(std::string("rename ") + from + " " + to);
  static const auto real =
      reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(dlsym(RTLD_NEXT, "renameat2"));
  return real(from_dir, from, to_dir, to, flags);
}

namespace {

class OutputFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("output_file_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

enum class holds { nothing, file, link_to_file, device, link_to_device, folder };

TEST_F(OutputFile, EachKindOfNameIsReplacedWrittenInPlaceOrRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "device nodes are made with mknod, which needs root (as in CI)";
  const struct {
    const char* what;
    holds before;
    bool opens;
    bool in_place;
  } cases[] = {
      {"a new name", holds::nothing, true, false},
      {"a regular file", holds::file, true, false},
      {"a link to a regular file", holds::link_to_file, true, false},
      {"a device", holds::device, true, true},
      {"a link to a device", holds::link_to_device, true, true},
      {"a folder", holds::folder, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = path("out"), target = path("target"), device = path("null");
    std::ofstream(target) << "target";
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "mknod needs root";
    switch (c.before) {
      case holds::nothing: break;
      case holds::file: std::ofstream(out) << "old"; break;
      case holds::link_to_file: fs::create_symlink(target, out); break;
      case holds::device: ASSERT_EQ(mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); break;
      case holds::link_to_device: fs::create_symlink(device, out); break;
      case holds::folder: fs::create_directory(out); break;
    }
    std::string error;
    output_file f;
    ASSERT_EQ(output_open(f, out, error), c.opens) << error;
    if (c.opens) {
      EXPECT_EQ(f.temp.empty(), c.in_place);
      ASSERT_TRUE(output_write(f, "new", 3, error)) << error;
      ASSERT_TRUE(output_commit(f, error)) << error;
      struct stat st {};
      ASSERT_EQ(lstat(out.c_str(), &st), 0);
      if (c.in_place) {
        EXPECT_EQ(fs::is_character_file(out), true) << "the device (through the link) is kept";
      } else {
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "a link is replaced by the file itself";
        EXPECT_EQ(file_text(out), "new");
      }
    } else {
      EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(file_text(target), "target") << "a link's target is never written";
    EXPECT_TRUE(fs::is_character_file(device));
    fs::remove_all(out);
    fs::remove(target);
    fs::remove(device);
    EXPECT_TRUE(fs::is_empty(dir_)) << "a temporary file was left";
  }
}

// Temporary names: in OUT's folder, hidden, short whatever OUT's length, different each time,
// and created as regular files (not through anything planted at the name).
TEST_F(OutputFile, TemporaryNamesAreShortRandomAndInTheSameFolder) {
  const std::string out = path(std::string(250, 'n') + ".png");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    output_file f;
    std::string error;
    ASSERT_TRUE(output_open(f, out, error)) << error;
    const fs::path temp = f.temp;
    EXPECT_EQ(temp.parent_path(), dir_);
    EXPECT_EQ(temp.filename().string()[0], '.');
    EXPECT_LE(temp.filename().string().size(), 64u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp)));
    names.insert(f.temp);
    output_discard(f);
    EXPECT_FALSE(fs::exists(temp));
  }
  EXPECT_EQ(names.size(), 20u);
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A replaced file's permission bits stay; a new file gets 0666 less the umask.
TEST_F(OutputFile, ReplacedFileKeepsItsMode) {
  const std::string old_file = path("old"), new_file = path("new");
  std::ofstream(old_file) << "old";
  chmod(old_file.c_str(), 0751);
  const mode_t mask = umask(022);
  for (const std::string& out : {old_file, new_file}) {
    output_file f;
    std::string error;
    ASSERT_TRUE(output_open(f, out, error)) << error;
    ASSERT_TRUE(output_commit(f, error)) << error;
  }
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(old_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  ASSERT_EQ(stat(new_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(OutputFile, ChecksBeforeAnyWork) {
  if (geteuid() != 0) GTEST_SKIP() << "device nodes are made with mknod, which needs root (as in CI)";
  fs::create_directory(path("folder"));
  std::ofstream(path("file")) << "x";
  ASSERT_EQ(mknod(path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  // Descriptors named through /proc: open for writing (a pipe: not a regular file, and still
  // taken), open for reading only, and closed.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const int read_only = pipe_ends[0], written = pipe_ends[1];
  const int closed = dup(written);
  close(closed);
  const struct {
    std::string out;
    output_kind kind;
    bool fine;
  } cases[] = {
      {path("new.png"), output_kind::any, true},
      {path("file"), output_kind::regular_file, true},
      {path("device"), output_kind::any, true},
      {path("device"), output_kind::regular_file, false},
      {path("folder"), output_kind::any, false},
      {path("folder") + "/", output_kind::any, false},
      {path("missing/new.png"), output_kind::any, false},
      {path("file/new.png"), output_kind::any, false},
      {"", output_kind::any, false},
      {path(std::string(255, 'n')), output_kind::any, true},
      {path(std::string(256, 'n')), output_kind::any, false},
      {"/proc/self/fd/" + std::to_string(written), output_kind::regular_file, true},
      {"/proc/self/fd/" + std::to_string(read_only), output_kind::any, false},
      {"/proc/self/fd/" + std::to_string(closed), output_kind::any, false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(output_check(c.out, c.kind, error), c.fine) << c.out;
    EXPECT_EQ(error.empty(), c.fine) << c.out;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  close(read_only);
  close(written);
}

// The temporary file is flushed to disk before it is renamed over OUT: a crash right after the
// rename finds the whole file under OUT, never an empty or partial one.
TEST_F(OutputFile, TemporaryFileIsOnDiskBeforeItsRename) {
  const std::string out = path("out");
  std::ofstream(out) << "old";
  output_file f;
  std::string error;
  ASSERT_TRUE(output_open(f, out, error)) << error;
  ASSERT_TRUE(output_write(f, "new", 3, error)) << error;
  struct stat st {};
  ASSERT_EQ(fstat(f.fd, &st), 0);
  const std::string temp = f.temp;
  seen.calls.clear();
  ASSERT_TRUE(output_commit(f, error)) << error;
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"fsync " + std::to_string(st.st_ino), "rename " + temp + " " + out}));
  EXPECT_EQ(file_text(out), "new");
}

// With output_existing::kept the file goes in place only where the name is free by then; a name
// taken meanwhile (a file, a dangling link) is left as it is, and so is nothing of the copy.
TEST_F(OutputFile, KeptExistingNameIsNeverReplaced) {
  const struct {
    const char* what;
    holds taken_by;
    bool placed;
  } cases[] = {
      {"a free name", holds::nothing, true},
      {"a file", holds::file, false},
      {"a link", holds::link_to_file, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = path("out");
    output_file f;
    std::string error;
    ASSERT_TRUE(output_open(f, out, error)) << error;
    ASSERT_TRUE(output_write(f, "new", 3, error)) << error;
    if (c.taken_by == holds::file) std::ofstream(out) << "theirs";
    if (c.taken_by == holds::link_to_file) fs::create_symlink(path("nowhere"), out);
    EXPECT_EQ(output_commit(f, error, output_existing::kept), c.placed);
    if (c.placed) {
      EXPECT_EQ(file_text(out), "new");
    } else {
      EXPECT_EQ(error, "cannot write '" + out + "': File exists");
      EXPECT_EQ(fs::is_symlink(out), c.taken_by == holds::link_to_file);
      EXPECT_EQ(file_text(out), c.taken_by == holds::file ? "theirs" : "");
    }
    fs::remove(out);
    EXPECT_TRUE(fs::is_empty(dir_)) << "a temporary file was left";
  }
}

// A FIFO is opened without waiting: with no program reading it the open fails at once in one
// line; with a reader the bytes go to it; a regular file only (a studio's save) refuses it.
TEST_F(OutputFile, FifoIsNeverWaitedOn) {
  const std::string fifo = path("fifo"), link = path("link");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, link);
  const struct {
    const char* what;
    std::string out;
    bool reader;
    output_kind kind;
    std::string error;  // empty: written in place
  } cases[] = {
      {"no reader", fifo, false, output_kind::any, "cannot write '" + fifo + "': no program is reading the FIFO"},
      {"no reader, through a link", link, false, output_kind::any,
       "cannot write '" + link + "': no program is reading the FIFO"},
      {"a reader", fifo, true, output_kind::any, ""},
      {"a reader, a regular file wanted", fifo, true, output_kind::regular_file, "'" + fifo + "' is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int reader = c.reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    output_file f;
    std::string error;
    ASSERT_EQ(output_open(f, c.out, error, c.kind), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_TRUE(f.temp.empty()) << "written in place";
      ASSERT_TRUE(output_write(f, "new", 3, error)) << error;
      ASSERT_TRUE(output_commit(f, error)) << error;
      char got[4] = {};
      EXPECT_EQ(read(reader, got, sizeof got), 3);
      EXPECT_STREQ(got, "new");
    }
    if (reader >= 0) close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
}

// A name flipped between a regular file and a FIFO (that no program reads): each open takes the
// file's way or refuses the FIFO, and none waits on it.
TEST_F(OutputFile, NameFlippedToAFifoIsNeverWaitedOn) {
  flipping_link link(dir_, "old");
  long opened = 0;
  EXPECT_TRUE(link.all_return(2000, [&] {
    output_file f;
    std::string error;
    if (output_open(f, link.path(), error)) {
      ++opened;
      EXPECT_FALSE(f.temp.empty());
      output_discard(f);
    } else {
      EXPECT_EQ(error, "cannot write '" + link.path() + "': no program is reading the FIFO");
    }
  })) << "an open waited on the FIFO";
  EXPECT_GT(opened, 0);
}

}  // namespace
