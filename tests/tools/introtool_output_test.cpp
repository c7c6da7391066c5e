// How introtool writes its output files, for every command that writes one: devices and
// descriptors (/dev/stdout, /proc/self/fd/N, pipes) are written in place and never replaced, a
// full device or a file size limit is a reported failure, a replaced file keeps its mode, a long
// name still works, names that cannot be written are refused before any work, a file planted at
// the temporary name is never touched, the encoder's messages stay out of the terminal, and any
// ending signal in any phase leaves nothing behind, unless it was ignored at start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/show_constants.h"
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
      names.push_back(entry.path().lexically_relative(dir_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// A shell script that runs introtool as "$0", with its arguments as "$1", "$2", ...
std::vector<std::string> shell(const std::string& script, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = {"sh", "-c", script, INTROTOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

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

// Whether process `pid` blocks `signals` (its SigBlk mask in /proc), waiting up to 30 s for it.
bool signals_blocked(pid_t pid, std::initializer_list<int> signals) {
  unsigned long long wanted = 0;
  for (const int s : signals) wanted |= 1ull << (s - 1);
  for (int i = 0; i < 3000; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigBlk:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & wanted) == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The program's state letter in /proc (R, S, T when stopped, Z when ended), or 0 once gone.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t name_end = text.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= text.size() ? 0 : text[name_end + 2];
}

// Stops the program (SIGSTOP) and waits until it is stopped; false if it ended first.
bool stop_program(pid_t pid) {
  kill(pid, SIGSTOP);
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
    const char state = process_state(pid);
    if (state == 'T') return true;
    if (state == 'Z' || state == 0) return false;
  }
  return false;
}

// SIGINT, SIGTERM and SIGHUP, early (while starting up or rendering the song) and late (once
// the temporary output exists): the process ends by that signal with one line, and nothing
// is left in the output's folder or in TMPDIR. The tool is stopped (SIGSTOP) in the phase
// wanted, signalled, and let go on, so the phase does not depend on the machine's speed.
TEST_F(IntrotoolOutput, InterruptionInAnyPhaseLeavesNothing) {
  // A frame late in the song, whose sound takes a while to render: a frame near the start can
  // be complete between the tool's first lines and its stop.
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
          // Stopped at a moment when the temporary file exists.
          bool temporary = false;
          for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
               !temporary && std::chrono::steady_clock::now() < deadline;) {
            ASSERT_TRUE(stop_program(program.pid)) << "the tool ended before a temporary file appeared";
            for (const auto& entry : fs::directory_iterator(dir_)) temporary |= entry.path().filename().string()[0] == '.';
            if (!temporary) {
              kill(program.pid, SIGCONT);
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
          }
          ASSERT_TRUE(temporary) << "no temporary file appeared";
        } else {
          // Once the stop signals are blocked, the tool takes them on its own thread; before
          // that a signal would end it before its first line of code, which says nothing.
          ASSERT_TRUE(signals_blocked(program.pid, {SIGINT, SIGTERM, SIGHUP})) << "the tool never took its stop signals";
          ASSERT_TRUE(stop_program(program.pid)) << "the tool ended before its stop";
        }
        kill(program.pid, signal_number);
        kill(program.pid, SIGCONT);
        const run_result r = program_wait(program);
        EXPECT_EQ(r.signal, signal_number) << r.err;
        EXPECT_EQ(r.err, std::string("introtool ") + w->name + ": interrupted by SIG" + sigabbrev_np(signal_number) +
                             "\n");
        EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
      }
    }
  }
}

// A name that leads into this process's descriptors writes to that descriptor in place, here
// standard output redirected to a file or a pipe: the same PNG as under a name, no temporary
// file, and the links left as they were.
TEST_F(IntrotoolOutput, DescriptorNamesAreWrittenInPlace) {
  ASSERT_EQ(run_program(command(kWriters[0], path("named.png"))).exit_code, 0);
  const std::string expected = file_text(path("named.png"));
  ASSERT_EQ(expected.rfind("\x89PNG", 0), 0u);
  fs::create_symlink("/proc/self/fd/1", path("link.png"));
  fs::create_symlink("/proc/self/fd", path("fds"));
  const struct {
    std::string name;
    bool pipe;
  } cases[] = {{"/proc/self/fd/1", false}, {path("link.png"), false}, {path("fds/1"), false}, {path("link.png"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.pipe ? " into a pipe" : " into a file"));
    std::ofstream(path("stdout"));
    std::vector<std::string> argv = command(kWriters[0], c.name);
    if (c.pipe) argv = shell("\"$0\" \"$@\" | cat", {argv.begin() + 1, argv.end()});
    const run_result r = run_program(argv, {path("stdout")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(file_text(path("stdout")) == expected);
    EXPECT_TRUE(fs::is_symlink(path("link.png")));
    EXPECT_EQ(listing(), (std::vector<std::string>{"fds", "link.png", "named.png", "stdout", "tmp"}));
  }
  // A descriptor that is not open, or open for reading only, is refused before any work.
  for (const char* name : {"/proc/self/fd/9", "/proc/self/fd/0", "/proc/self/fd/x.png"}) {
    const run_result r = run_program(command(kWriters[0], name));
    EXPECT_EQ(r.exit_code, 2) << name;
    EXPECT_EQ(lines(r.err), 1) << r.err;
  }
}

// A video needs a file it can seek in while it is made: for a descriptor it is made aside in
// TMPDIR and then copied in, so a pipe, or a file that already holds text, gets the same video
// as a name does, and nothing remains.
TEST_F(IntrotoolOutput, VideoThroughADescriptorIsCopiedIn) {
  const writer& video = kWriters[2];
  ASSERT_EQ(run_program(command(video, path("named.mp4"))).exit_code, 0);
  const std::string expected = file_text(path("named.mp4"));
  ASSERT_GT(expected.size(), 1000u);
  fs::create_symlink("/proc/self/fd/1", path("link.mp4"));
  std::vector<std::string> args = command(video, path("link.mp4"));
  args.erase(args.begin());
  std::vector<std::string> piped_args = args;
  piped_args.insert(piped_args.begin(), path("piped.mp4"));
  const run_result piped = run_program(shell("out=$1; shift; \"$0\" \"$@\" | cat > \"$out\"", piped_args));
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  std::ofstream(path("after_text"));
  const run_result after = run_program(shell("printf text; exec \"$0\" \"$@\"", args), {path("after_text")});
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_TRUE(file_text(path("after_text")) == "text" + expected);
  EXPECT_TRUE(file_text(path("piped.mp4")) == expected);
  EXPECT_EQ(listing(), (std::vector<std::string>{"after_text", "link.mp4", "named.mp4", "piped.mp4", "tmp"}));
}

// /dev/stdout and /dev/fd/1 in a private mount namespace with a /dev of its own, where root may
// write into /dev: the descriptor is written, and /dev keeps its links and holds nothing more.
TEST_F(IntrotoolOutput, DevStdoutInAWritableDevIsWrittenInPlace) {
  if (run_program({"unshare", "--mount", "--propagation", "private", "true"}).exit_code != 0)
    GTEST_SKIP() << "no private mount namespace here (needs root)";
  ASSERT_EQ(run_program(command(kWriters[0], path("named.png"))).exit_code, 0);
  const std::string expected = file_text(path("named.png"));
  for (const char* name : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    std::ofstream(path("stdout"));
    std::vector<std::string> argv = {"unshare", "--mount", "--propagation", "private"};
    const std::vector<std::string> script = shell(
        "mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd/1 /dev/stdout && ln -s /proc/self/fd /dev/fd &&"
        " \"$0\" \"$@\" && [ -L /dev/stdout ] && [ \"$(ls -A /dev | tr '\\n' ' ')\" = 'fd stdout ' ] ||"
        " { echo \"/dev now holds: $(ls -lA /dev)\" >&2; exit 9; }",
        {"frame", "--row", "5", "--size", "16x16", name});
    argv.insert(argv.end(), script.begin(), script.end());
    const run_result r = run_program(argv, {path("stdout")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(file_text(path("stdout")) == expected);
  }
}

// The song written through a descriptor: into a pipe, and into a file that already holds text.
// Both formats get the same bytes as under a name, since every header field is known before the
// first byte is written (a WAV's sizes from the song's fixed length; a FLAC's sample count and
// MD5 from encoding it in memory first), and the FLAC from the pipe passes flac -t.
TEST_F(IntrotoolOutput, SoundThroughADescriptorIsComplete) {
  for (const char* extension : {".wav", ".flac"}) {
    SCOPED_TRACE(extension);
    const std::string named = path(std::string("named") + extension), link = path(std::string("link") + extension);
    ASSERT_EQ(run_program({INTROTOOL_PATH, "audio", named}).exit_code, 0);
    const std::string expected = file_text(named);
    fs::create_symlink("/proc/self/fd/1", link);
    const run_result piped = run_program(shell("\"$0\" audio \"$1\" | cat > \"$2\"", {link, path("piped")}));
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_TRUE(file_text(path("piped")) == expected);
    std::ofstream(path("after_text"));
    const run_result after = run_program(shell("printf text; exec \"$0\" audio \"$1\"", {link}), {path("after_text")});
    EXPECT_EQ(after.exit_code, 0) << after.err;
    EXPECT_TRUE(file_text(path("after_text")) == "text" + expected);
    if (std::string(extension) == ".wav") {
      // The chunks' sizes: RIFF the file less 8 bytes, data the samples' bytes (2 floats a frame).
      const std::string& wav = expected;
      ASSERT_GT(wav.size(), 58u);
      auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(wav[at])) | std::uint32_t(std::uint8_t(wav[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(wav[at + 2])) << 16 | std::uint32_t(std::uint8_t(wav[at + 3])) << 24;
      };
      EXPECT_EQ(wav.substr(0, 4) + wav.substr(8, 8) + wav.substr(38, 4) + wav.substr(50, 4), "RIFFWAVEfmt factdata");
      EXPECT_EQ(u32(4), wav.size() - 8);
      EXPECT_EQ(u32(54), wav.size() - 58);
      EXPECT_EQ(u32(46), u32(54) / 8) << "the fact chunk's sample frames";
    } else {
      const run_result test = run_program({"flac", "-t", "-s", path("piped")});
      EXPECT_EQ(test.exit_code, 0) << test.err;
      EXPECT_EQ(test.err, "");
      const run_result header = run_program({"metaflac", "--show-total-samples", "--show-md5sum", path("piped")});
      EXPECT_EQ(header.out.substr(0, header.out.find('\n')), std::to_string(show::kSongFrames));
      EXPECT_EQ(header.out.find("00000000000000000000000000000000"), std::string::npos) << header.out;
    }
    fs::remove(named);
    fs::remove(link);
    fs::remove(path("piped"));
    fs::remove(path("after_text"));
  }
  EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
}

// Names that cannot be written are refused with exit code 2 before any work: one longer than
// the folder allows, and a file of another user's in a sticky folder (mode 1777, as /tmp),
// which the rename at the end could not replace.
TEST_F(IntrotoolOutput, NamesThatCannotBeReplacedAreRefusedBeforeAnyWork) {
  const bool root = geteuid() == 0;
  if (root) {
    fs::create_directory(path("sticky"));
    fs::permissions(path("sticky"), fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(dir_, fs::perms::others_exec, fs::perm_options::add);
  }
  for (const writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const run_result long_name = run_program(command(w, path(std::string(256 - std::strlen(w.extension), 'n') + w.extension)));
    EXPECT_EQ(long_name.exit_code, 2);
    EXPECT_EQ(lines(long_name.err), 1) << long_name.err;
    EXPECT_NE(long_name.err.find("longer than 255 bytes"), std::string::npos) << long_name.err;
    if (!root) continue;  // another user's file and another user to run as need root
    const std::string theirs = path(std::string("sticky/theirs") + w.extension);
    std::ofstream(theirs) << "theirs";
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    std::vector<std::string> argv = {"setpriv", "--reuid", "65533", "--regid", "65533", "--clear-groups"};
    const std::vector<std::string> run = command(w, theirs);
    argv.insert(argv.end(), run.begin(), run.end());
    const run_result sticky = run_program(argv);
    EXPECT_EQ(sticky.exit_code, 2) << sticky.err;
    EXPECT_EQ(lines(sticky.err), 1) << sticky.err;
    EXPECT_EQ(file_text(theirs), "theirs");
    fs::remove(theirs);
  }
  EXPECT_EQ(listing(), (root ? std::vector<std::string>{"sticky", "tmp"} : std::vector<std::string>{"tmp"}));
}

// A file put at the temporary name before the tool creates it (the name made predictable by
// preloading a getrandom that gives zeros) is never written through: the exclusive creation
// fails, the file stays as it was, and the failure is reported.
TEST_F(IntrotoolOutput, FileAtTheTemporaryNameIsLeftAlone) {
  const std::string planted = path(".out.png.aaaaaaaa");
  std::ofstream(planted) << "planted";
  setenv("LD_PRELOAD", FIXED_RANDOM_PATH, 1);
  const run_result r = run_program(command(kWriters[0], path("out.png")));
  unsetenv("LD_PRELOAD");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("File exists"), std::string::npos) << r.err;
  EXPECT_EQ(file_text(planted), "planted");
  EXPECT_EQ(listing(), (std::vector<std::string>{".out.png.aaaaaaaa", "tmp"}));
}

// A file size limit (ulimit -f, here 1000 blocks of 512 or 1024 bytes, far below the song's
// 38 MB and a 6-second capture's sound track of 2 MB) makes the write fail with "File too
// large", reported in one line naming the output, with nothing left, rather than ending the tool
// by SIGXFSZ.
TEST_F(IntrotoolOutput, FileSizeLimitIsAReportedWriteError) {
  const writer limited[] = {
      {"audio", {}, ".wav"},
      {"video", {"--size", "16x16", "--fps", "10", "--from", "60", "--to", "66"}, ".mp4"},
  };
  for (const writer& w : limited) {
    SCOPED_TRACE(w.name);
    const std::string out = path(std::string("out") + w.extension);
    std::vector<std::string> args = command(w, out);
    args.erase(args.begin());  // the shell runs introtool as "$0"
    const run_result r = run_program(shell("ulimit -f 1000 && exec \"$0\" \"$@\"", args));
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot write '" + out + "': File too large"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
  }
}

// The processes whose parent is `pid`, from /proc.
std::vector<pid_t> children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  for (pid_t child; in >> child;) children.push_back(child);
  return children;
}

bool gone(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string signal_name(int signal_number) {
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
  return std::string("SIG") + sigabbrev_np(signal_number);
}

// A mask of process `pid` from /proc ("SigBlk", "SigIgn"), 0 if it cannot be read.
unsigned long long signal_mask(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  return 0;
}

// Every signal whose default action ends a process (signal(7): Term or Core) is taken by the
// tool's signal thread, so that it cleans up first; SIGPIPE and SIGXFSZ are ignored instead (a
// failed write is reported), and SIGKILL cannot be caught. The table is signal(7)'s, not the
// tool's own.
TEST_F(IntrotoolOutput, EverySignalThatWouldEndTheToolIsTaken) {
  const int blocked[] = {SIGHUP, SIGINT,  SIGQUIT,   SIGILL,    SIGTRAP,   SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
                         SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR, SIGSYS};
  const int ignored[] = {SIGPIPE, SIGXFSZ};
  running_program program;
  ASSERT_TRUE(program_start(program, command(kWriters[1], path("out.wav"))));
  ASSERT_TRUE(signals_blocked(program.pid, {SIGTERM})) << "the tool never took its signals";
  const unsigned long long blocked_mask = signal_mask(program.pid, "SigBlk");
  const unsigned long long ignored_mask = signal_mask(program.pid, "SigIgn");
  auto in = [](unsigned long long mask, int signal_number) { return (mask >> (signal_number - 1) & 1) != 0; };
  for (const int s : blocked) EXPECT_TRUE(in(blocked_mask, s)) << signal_name(s) << " is not taken";
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) EXPECT_TRUE(in(blocked_mask, s)) << signal_name(s) << " is not taken";
  for (const int s : ignored) EXPECT_TRUE(in(ignored_mask, s)) << signal_name(s) << " is not ignored";
  kill(program.pid, SIGTERM);
  EXPECT_EQ(program_wait(program).signal, SIGTERM);
  EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
}

// Other signals whose default action ends a process, sent while a capture runs (its temporary
// output, the encoder's log and the encoder itself all exist): the same cleanup as SIGINT, and
// the encoder does not outlive the tool.
TEST_F(IntrotoolOutput, EveryEndingSignalCleansUpAndStopsTheEncoder) {
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and SIGXCPU would dump a core
  const writer slow_video = {"video", {"--size", "64x36", "--to", "100"}, ".mp4"};
  for (const int signal_number : {SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN + 1}) {
    SCOPED_TRACE(signal_name(signal_number));
    running_program program;
    ASSERT_TRUE(program_start(program, command(slow_video, path("out.mp4"))));
    std::vector<pid_t> encoder;
    for (int i = 0; i < 1200 && (encoder.empty() || listing().size() < 3); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      encoder = children_of(program.pid);
    }
    ASSERT_EQ(encoder.size(), 1u) << "the encoder never started";
    ASSERT_EQ(listing().size(), 3u) << "expected the temporary output, tmp and the encoder's log in it";
    kill(program.pid, signal_number);
    const run_result r = program_wait(program);
    EXPECT_EQ(r.signal, signal_number) << r.err;
    EXPECT_EQ(r.err, "introtool video: interrupted by " + signal_name(signal_number) + "\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"tmp"});
    EXPECT_TRUE(gone(encoder[0])) << "the encoder outlived the tool";
  }
}

// Signals ignored when the tool starts (nohup, trap '' HUP INT) stay ignored: they neither end
// it nor clean anything up, and the output is complete.
TEST_F(IntrotoolOutput, SignalsIgnoredAtStartStayIgnored) {
  running_program program;
  ASSERT_TRUE(program_start(program, shell("trap '' HUP INT; exec \"$0\" \"$@\"", {"audio", path("out.wav")})));
  ASSERT_TRUE(signals_blocked(program.pid, {SIGTERM})) << "the tool never took its signals";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(program.pid, SIGHUP);
  kill(program.pid, SIGINT);
  const run_result r = program_wait(program);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(fs::file_size(path("out.wav")), 38000000u);
  EXPECT_EQ(listing(), (std::vector<std::string>{"out.wav", "tmp"}));
}

}  // namespace
