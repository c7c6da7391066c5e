// introtool video, run as a program on a short part of the show at a small size: what the
// capture holds, that it is the same twice, that its frames are those of introtool frame, and
// that an interrupted capture leaves nothing under the output's name.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/tools/run_program.h"

namespace fs = std::filesystem;

namespace {

// Half a second from 60 s (row 552) at 60 fps: frames 3600 to 3629.
constexpr const char* kPart = "--size 64x36 --fps 60 --from 60 --to 60.5";
constexpr int kFirstFrame = 3600;
constexpr int kFrames = 30;

class IntrotoolVideo : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("introtool_video_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  run_result introtool(const std::string& args) { return run_program(std::string(INTROTOOL_PATH) + " " + args); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

std::string probe(const std::string& file, const std::string& stream, const std::string& entries) {
  return run_program("ffprobe -v error -count_frames -select_streams " + stream + " -show_entries " + entries +
                     " -of default=noprint_wrappers=1 " + file)
      .out;
}

double probe_value(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key + "=");
  return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size() + 1));
}

// Decoded frames' digests, without the header line that names the file.
std::string frame_digests(const std::string& file) {
  const std::string md5 = run_program("ffmpeg -v error -i " + file + " -map 0:v -f framemd5 -").out;
  std::istringstream lines(md5);
  std::string line, body;
  while (std::getline(lines, line))
    if (!line.empty() && line[0] != '#') body += line + "\n";
  return body;
}

std::string file_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(IntrotoolVideo, ShortCaptureHoldsTheFramesAndSoundOfItsPartAndRepeatsExactly) {
  ASSERT_EQ(introtool(std::string("video ") + kPart + " " + path("a.mp4")).exit_code, 0);
  const std::string video = probe(path("a.mp4"), "v:0", "stream=width,height,nb_read_frames,duration");
  EXPECT_EQ(probe_value(video, "width"), 64);
  EXPECT_EQ(probe_value(video, "height"), 36);
  EXPECT_EQ(probe_value(video, "nb_read_frames"), kFrames);
  EXPECT_NEAR(probe_value(video, "duration"), 0.5, 1e-3);
  const std::string audio = probe(path("a.mp4"), "a:0", "stream=sample_rate,channels,duration");
  EXPECT_EQ(probe_value(audio, "sample_rate"), 44100);
  EXPECT_EQ(probe_value(audio, "channels"), 2);
  EXPECT_NEAR(probe_value(audio, "duration"), 0.5, 1e-6);

  ASSERT_EQ(introtool(std::string("video ") + kPart + " " + path("b.mp4")).exit_code, 0);
  const std::string first = frame_digests(path("a.mp4"));
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), kFrames);
  EXPECT_EQ(first, frame_digests(path("b.mp4")));
}

// Decoded audio samples of a file.
std::string decoded_audio(const std::string& file) {
  return run_program("ffmpeg -v error -i " + file + " -map 0:a -f s32le -").out;
}

TEST_F(IntrotoolVideo, PartsJoinedWithConcatMakeTheWholeCapture) {
  // One part cut by --part, the other by time: 15 frames each.
  const std::string size = "--size 64x36 --fps 60 ";
  ASSERT_EQ(introtool("video " + size + "--from 60 --to 60.5 --part 0/2 " + path("p1.mp4")).exit_code, 0);
  ASSERT_EQ(introtool("video " + size + "--from 60.25 --to 60.5 " + path("p2.mp4")).exit_code, 0);
  ASSERT_EQ(introtool("video " + size + "--from 60 --to 60.5 " + path("whole.mp4")).exit_code, 0);
  std::ofstream(path("list.txt")) << "file '" << path("p1.mp4") << "'\nfile '" << path("p2.mp4") << "'\n";
  ASSERT_EQ(run_program("ffmpeg -v error -f concat -safe 0 -i " + path("list.txt") + " -c copy -strict -2 " +
                        path("joined.mp4"))
                .exit_code,
            0);
  const std::string joined = probe(path("joined.mp4"), "v:0", "stream=nb_read_frames");
  EXPECT_EQ(probe_value(joined, "nb_read_frames"), kFrames);
  const std::string audio = decoded_audio(path("joined.mp4"));
  EXPECT_EQ(audio.size(), 22050u * 2 * 4);
  EXPECT_TRUE(audio == decoded_audio(path("whole.mp4"))) << "the joined sound track differs from the whole one";
}

TEST_F(IntrotoolVideo, FramesDirMatchesIntrotoolFrameAtTheSamePlayPositions) {
  ASSERT_EQ(introtool(std::string("video ") + kPart + " --frames-dir " + path("frames")).exit_code, 0);
  int count = 0;
  for (const auto& entry : fs::directory_iterator(path("frames"))) count += entry.path().extension() == ".png";
  EXPECT_EQ(count, kFrames);
  for (int frame : {kFirstFrame, kFirstFrame + kFrames - 1}) {
    SCOPED_TRACE(frame);
    const long position = long(frame) * 44100 / 60 * 8;
    const std::string single = path("single_" + std::to_string(frame) + ".png");
    ASSERT_EQ(introtool("frame --size 64x36 --position " + std::to_string(position) + " " + single).exit_code, 0);
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    const std::string captured = file_bytes(path("frames/" + std::string(name)));
    ASSERT_FALSE(captured.empty());
    EXPECT_TRUE(captured == file_bytes(single)) << name << " differs from introtool frame's PNG";
  }
}

TEST_F(IntrotoolVideo, InterruptedCaptureLeavesNothingUnderTheOutputName) {
  const std::string out = path("long.mp4");
  const std::string log = path("log.txt");
  const std::string command = std::string(INTROTOOL_PATH) + " video --size 64x36 --to 100 " + out + " 2>" + log;
  // exec, so that the signal reaches introtool itself rather than the shell
  const std::string exec_command = "exec " + command;
  const char* argv[] = {"/bin/sh", "-c", exec_command.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // Wait until the song is rendered and frames are being encoded (the partial file exists).
  bool capturing = false;
  for (int i = 0; i < 600 && !capturing; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& entry : fs::directory_iterator(dir_))
      capturing |= entry.path().filename().string().find(".partial") != std::string::npos;
  }
  ASSERT_TRUE(capturing) << "the capture never started";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "log.txt") << "left behind: " << name;
  }
}

TEST_F(IntrotoolVideo, ListPartsPrintsEachPartsFrameRange) {
  const run_result listed = introtool("video --fps 30 --from 2 --to 3 --list-parts 4");
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(listed.out, "0 60 67\n1 67 75\n2 75 82\n3 82 90\n");
}

TEST_F(IntrotoolVideo, BadArgumentsGiveOneLineAndExitCode2) {
  const char* cases[] = {"video",
                         "video --fps 0 x.mp4",
                         "video --size 63x36 x.mp4",
                         "video --from 5 --to 4 x.mp4",
                         "video --from 200 x.mp4",
                         "video a.mp4 --frames-dir d",
                         "video --bogus x.mp4",
                         "video --part 2/2 x.mp4",
                         "video --part 1/0 x.mp4",
                         "video --part 1 x.mp4",
                         "video --fps 30 --to 1 --part 0/31 x.mp4",
                         "video --part 0/2 --list-parts 2 x.mp4",
                         "video --fps 30 --to 1 --list-parts 31"};
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    EXPECT_EQ(introtool(args).exit_code, 2);
  }
  EXPECT_FALSE(fs::exists("x.mp4"));
}

}  // namespace
