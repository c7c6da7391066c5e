// How introtool writes its output files, for every command that writes one: devices are written
// in place and never replaced, a full device is a reported failure, a replaced file keeps its
// mode, a long name still works, the encoder's messages stay out of the terminal, and an
// interruption in any phase leaves nothing behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/run_program.h"

namespace fs = std::filesystem;

namespace {

// The commands that write a file, each with options for a small, quick output, and the output
// name's extension.
struct writer {
  const char* name;
  std::vector<std::string> options;
  const char* extension;
};
const writer kWriters[] = {
    {"frame", {"--row", "5", "--size", "16x16"}, ".png"},
    {"audio", {}, ".wav"},
    {"video", {"--size", "16x16", "--fps", "10", "--from", "60", "--to", "60.3"}, ".mp4"},
};

// The temporary folder as the test found it, before the tests point TMPDIR elsewhere.
const fs::path kTemp = fs::temp_directory_path();

class IntrotoolOutput : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = kTemp / ("introtool_output_test_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "tmp");
    // The encoder's log goes to TMPDIR; a folder of the test's own shows what is left there.
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> command(const writer& w, const std::string& out) const {
    std::vector<std::string> argv = {INTROTOOL_PATH, w.name};
    argv.insert(argv.end(), w.options.begin(), w.options.end());
    argv.push_back(out);
    return argv;
  }
  // The names in the test's folder (and its TMPDIR), sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      names.push_back(fs::relative(entry.path(), dir_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A character device made as a copy of a system one in the test's folder (the real ones are
// never touched).
void make_device(const std::string& at, unsigned minor) {
  ASSERT_EQ(mknod(at.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0) << "mknod needs root";
}

constexpr unsigned kNullMinor = 3, kFullMinor = 7;

// Output onto devices: written in place (the node stays a device), a write error reported in
// one line with exit code 1. A video must be seekable, so it refuses a device up front.
TEST_F(IntrotoolOutput, DevicesAreWrittenInPlaceAndNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "device nodes are made with mknod, which needs root (as in CI)";
  for (const writer& w : kWriters) {
    for (const unsigned minor : {kNullMinor, kFullMinor}) {
      const std::string out = path(std::string("device") + w.extension);
      make_device(out, minor);
      SCOPED_TRACE(std::string(w.name) + (minor == kFullMinor ? " onto a full device" : " onto a null device"));
      const run_result r = run_program(command(w, out));
      const bool video = std::string(w.name) == "video";
      EXPECT_EQ(r.exit_code, video ? 2 : minor == kFullMinor ? 1 : 0);
      EXPECT_EQ(lines(r.err), r.exit_code == 0 ? 0 : 1) << r.err;
      if (!video && minor == kFullMinor) {
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
      }
      struct stat st {};
      ASSERT_EQ(lstat(out.c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
      EXPECT_EQ(st.st_rdev, makedev(1, minor));
      fs::remove(out);
      EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
    }
  }
}

// Replacing an existing file keeps its permission bits; a second name (hard link) keeps the old
// contents. A name of 250 bytes, near the limit of 255, works: the temporary name stays short.
TEST_F(IntrotoolOutput, ReplacedFileKeepsItsModeAndLongNamesWork) {
  for (const writer& w : kWriters) {
    if (std::string(w.name) == "audio") continue;  // the same writer as frame, and 5 s slower
    SCOPED_TRACE(w.name);
    const std::string out = path(std::string("old") + w.extension), link = path("link");
    std::ofstream(out) << "old";
    fs::create_hard_link(out, link);
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(run_program(command(w, out)).exit_code, 0);
    EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_GT(fs::file_size(out), 3u);
    EXPECT_EQ(file_text(link), "old");

    const std::string long_name = path(std::string(250 - std::strlen(w.extension), 'n') + w.extension);
    const run_result r = run_program(command(w, long_name));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(long_name));
    fs::remove(out);
    fs::remove(link);
    fs::remove(long_name);
    EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
  }
}

// The encoder's text goes to a log file that the one error line names, with its last line
// quoted in it; nothing of the output remains. A stand-in ffmpeg fails as a full disk would.
TEST_F(IntrotoolOutput, EncoderFailureIsOneLineNamingItsLog) {
  const std::string bin = path("bin");
  fs::create_directory(bin);
  std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\n"
                                    "cat > /dev/null\n"
                                    "for i in 1 2 3 4 5; do echo \"encoder line $i\" >&2; done\n"
                                    "echo 'Error writing trailer: No space left on device' >&2\n"
                                    "exit 1\n";
  fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
  const char* path_variable = std::getenv("PATH");
  const std::string saved = path_variable ? path_variable : "";
  setenv("PATH", (bin + ":" + saved).c_str(), 1);
  const run_result r = run_program(command(kWriters[2], path("out.mp4")));
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("'Error writing trailer: No space left on device'"), std::string::npos) << r.err;
  const std::vector<std::string> left = listing();
  ASSERT_EQ(left.size(), 4u) << "expected bin, bin/ffmpeg, tmp and the log in tmp";
  const std::string log = path(left[3]);
  EXPECT_NE(r.err.find(log), std::string::npos) << r.err;
  EXPECT_EQ(lines(file_text(log)), 6);
}

// Whether process `pid` blocks SIGINT, SIGTERM and SIGHUP (its SigBlk mask in /proc), waiting
// up to 30 s for it.
bool stop_signals_taken(pid_t pid) {
  const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1));
  for (int i = 0; i < 3000; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigBlk:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & wanted) == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// SIGINT, SIGTERM and SIGHUP, early (while starting up or rendering the song) and late (once
// the temporary output exists): the process ends by that signal with one line, and nothing
// is left in the output's folder or in TMPDIR.
TEST_F(IntrotoolOutput, InterruptionInAnyPhaseLeavesNothing) {
  // A frame late in the song, whose sound takes over a second to render: a frame near the start
  // can be complete before the signal comes.
  const writer slow_frame = {"frame", {"--row", "1000", "--size", "16x16"}, ".png"};
  const writer slow_video = {"video", {"--size", "64x36", "--to", "100"}, ".mp4"};
  const writer* commands[] = {&slow_frame, &kWriters[1], &slow_video};
  for (const writer* w : commands) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      for (const bool late : {false, true}) {
        if (late && std::string(w->name) == "frame") continue;  // its temporary file lives for milliseconds
        SCOPED_TRACE(std::string(w->name) + " " + sigabbrev_np(signal_number) + (late ? " late" : " early"));
        running_program program;
        ASSERT_TRUE(program_start(program, command(*w, path(std::string("out") + w->extension))));
        if (late) {
          bool temporary = false;
          for (int i = 0; i < 600 && !temporary; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const auto& entry : fs::directory_iterator(dir_)) temporary |= entry.path().filename().string()[0] == '.';
          }
          ASSERT_TRUE(temporary) << "no temporary file appeared";
        } else {
          // Once the stop signals are blocked, the tool takes them on its own thread; before
          // that a signal would end it before its first line of code, which says nothing.
          ASSERT_TRUE(stop_signals_taken(program.pid)) << "the tool never took its stop signals";
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        kill(program.pid, signal_number);
        const run_result r = program_wait(program);
        EXPECT_EQ(r.signal, signal_number) << r.err;
        EXPECT_EQ(r.err, std::string("introtool ") + w->name + ": interrupted by SIG" + sigabbrev_np(signal_number) +
                             "\n");
        EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
      }
    }
  }
}

}  // namespace
