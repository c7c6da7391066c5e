// introtool video, run as a program on a short part of the show at a small size: what the
// capture holds, that it is the same twice, that its frames are those of introtool frame, and
// that bad command lines and output names are refused before any work.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"

namespace fs = std::filesystem;

namespace {

// Half a second from 60 s (row 552) at 60 fps: frames 3600 to 3629.
const std::vector<std::string> kPart = {"--size", "64x36", "--fps", "60", "--from", "60", "--to", "60.5"};
// The part starts 60 s in at 60 fps: 60 × 60 = 3600.
constexpr int kFirstFrame = 3600;
// Half a second at 60 fps: 0.5 × 60 = 30 frames, 3600 to 3629.
constexpr int kFrames = 30;

// Each test works in its own temporary folder, made before the test and removed with all it holds
// afterwards.
class IntrotoolVideo : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps two runs of this test program at once from sharing or
    // removing each other's folder.
    dir_ = fs::temp_directory_path() / ("introtool_video_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // introtool video with `options`, then `last` (the output, or --frames-dir and its folder).
  run_result video(std::vector<std::string> options, const std::vector<std::string>& last) {
    // The tool's path and the subcommand go first, so `options` follow "video" on the command
    // line.
    options.insert(options.begin(), {INTROTOOL_PATH, "video"});
    // The `last` arguments are appended after every option, so the output name or --frames-dir
    // folder always ends the command line.
    options.insert(options.end(), last.begin(), last.end());
    return run_program(options);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// -count_frames makes ffprobe decode the stream so that nb_read_frames is filled in; the output is
// plain key=value lines with no section wrappers.
std::string probe(const std::string& file, const std::string& stream, const std::string& entries) {
  return run_program({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream, "-show_entries", entries,
                      "-of", "default=noprint_wrappers=1", file})
      .out;
}

// Returns the number after the first "key=", read up to the line end by std::stod; a missing key
// gives NAN, which no EXPECT_EQ or EXPECT_NEAR accepts, and a non-numeric value such as N/A makes
// std::stod throw, failing the test.
double probe_value(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key + "=");
  return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size() + 1));
}

// Decoded frames' digests, without the header line that names the file.
std::string frame_digests(const std::string& file) {
  // The framemd5 format writes one line per decoded frame with its timestamp and digest, so two
  // files compare equal only if every decoded picture does.
  const std::string md5 = run_program({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"}).out;
  std::istringstream lines(md5);
  std::string line, body;
  // Blank lines are dropped too, and each kept line ends in "\n", so counting newlines counts
  // frames.
  while (std::getline(lines, line))
    if (!line.empty() && line[0] != '#') body += line + "\n";
  return body;
}

// An unopened file yields an empty string rather than an error, which is why the caller asserts
// the bytes are not empty.
std::string file_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(IntrotoolVideo, ShortCaptureHoldsTheFramesAndSoundOfItsPartAndRepeatsExactly) {
  ASSERT_EQ(video(kPart, {path("a.mp4")}).exit_code, 0);
  const std::string picture = probe(path("a.mp4"), "v:0", "stream=width,height,nb_read_frames,duration");
  EXPECT_EQ(probe_value(picture, "width"), 64);
  EXPECT_EQ(probe_value(picture, "height"), 36);
  EXPECT_EQ(probe_value(picture, "nb_read_frames"), kFrames);
  // The picture's duration gets a looser tolerance than the sound's, which must be exactly 22050
  // samples / 44100 Hz = 0.5 s.
  EXPECT_NEAR(probe_value(picture, "duration"), 0.5, 1e-3);
  const std::string audio = probe(path("a.mp4"), "a:0", "stream=sample_rate,channels,duration");
  EXPECT_EQ(probe_value(audio, "sample_rate"), 44100);
  EXPECT_EQ(probe_value(audio, "channels"), 2);
  EXPECT_NEAR(probe_value(audio, "duration"), 0.5, 1e-6);

  // The same part again, into the other container; equal decoded digests show both that the
  // encoding repeats exactly and that the container changes no frame.
  ASSERT_EQ(video(kPart, {path("b.mkv")}).exit_code, 0);
  const std::string first = frame_digests(path("a.mp4"));
  // One digest line per frame: 30 lines.
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), kFrames);
  EXPECT_EQ(first, frame_digests(path("b.mkv"))) << "the same capture in the other container";
}

// Decoded audio samples of a file.
std::string decoded_audio(const std::string& file) {
  // Raw 32-bit samples, 4 bytes per sample per channel, so the size in bytes is samples × channels
  // × 4.
  return run_program({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s32le", "-"}).out;
}

// Each decoded frame of a file, picture and sound, in order: its stream, timestamp and length.
std::string frame_times(const std::string& file) {
  // With csv=p=0 each line starts with the media type, then pts and pkt_duration, with no section
  // name before them.
  const std::string csv = run_program({"ffprobe", "-v", "error", "-show_entries", "frame=media_type,pts,pkt_duration",
                                       "-of", "csv=p=0", file})
                              .out;
  std::istringstream lines(csv);
  std::string line, times;
  while (std::getline(lines, line)) {
    // Only the three fields asked for: a part's first picture also carries the encoder's notes.
    std::size_t end = 0;
    // Leaves `end` at the third comma, or at npos when the line has fewer, so substr keeps just
    // the first three fields; for "video,0,1,x" end is 9 and "video,0,1" is kept.
    for (int field = 0; field < 3 && end != std::string::npos; ++field) end = line.find(',', end ? end + 1 : 0);
    // rfind with position 0 is a prefix test; lines of any other kind are skipped.
    if (line.rfind("video,", 0) == 0 || line.rfind("audio,", 0) == 0) times += line.substr(0, end) + "\n";
  }
  return times;
}

// Three parts of 10 frames (1/6 s, not a whole number of milliseconds), two cut by --part and
// one by time, joined by concat without re-encoding: as many frames, the same sound, and every
// picture and sound frame at the same time as in the capture made in one piece (the pictures
// themselves differ in the encoder's losses, since each part is encoded on its own).
TEST_F(IntrotoolVideo, PartsJoinedWithConcatMakeTheWholeCapture) {
  // Shared by all four captures so that only the range and --part differ.
  const std::vector<std::string> size = {"--size", "64x36", "--fps", "60"};
  // The first two thirds of the 30 frames, 10 each.
  ASSERT_EQ(video(size, {"--from", "60", "--to", "60.5", "--part", "0/3", path("p1.mp4")}).exit_code, 0);
  ASSERT_EQ(video(size, {"--from", "60", "--to", "60.5", "--part", "1/3", path("p2.mp4")}).exit_code, 0);
  // 60.33333 × 60 = 3619.9998, so for the joined file to hold 30 frames this start must pick frame
  // 3620, the first frame of the last third.
  ASSERT_EQ(video(size, {"--from", "60.33333", "--to", "60.5", path("p3.mp4")}).exit_code, 0);
  ASSERT_EQ(video(size, {"--from", "60", "--to", "60.5", path("whole.mp4")}).exit_code, 0);
  // The concat demuxer's list, one file line per part in play order.
  std::ofstream(path("list.txt")) << "file '" << path("p1.mp4") << "'\nfile '" << path("p2.mp4") << "'\nfile '"
                                  << path("p3.mp4") << "'\n";
  // -safe 0 lets the list hold absolute paths, and -c copy joins the encoded packets as they are.
  ASSERT_EQ(run_program({"ffmpeg", "-v", "error", "-f", "concat", "-safe", "0", "-i", path("list.txt"), "-c", "copy",
                         "-strict", "-2", path("joined.mp4")})
                .exit_code,
            0);
  const std::string joined = probe(path("joined.mp4"), "v:0", "stream=nb_read_frames");
  EXPECT_EQ(probe_value(joined, "nb_read_frames"), kFrames);
  const std::string audio = decoded_audio(path("joined.mp4"));
  // 22050 samples × 2 channels × 4 bytes = 176400 bytes.
  EXPECT_EQ(audio.size(), 22050u * 2 * 4);
  EXPECT_TRUE(audio == decoded_audio(path("whole.mp4"))) << "the joined sound track differs from the whole one";
  const std::string whole_times = frame_times(path("whole.mp4"));
  // 30 picture lines plus 30 sound lines: 44100 / 60 = 735 samples of sound per frame.
  EXPECT_EQ(std::count(whole_times.begin(), whole_times.end(), '\n'), 2 * kFrames) << "a sound packet per frame";
  // Line for line, each frame of the joined file has the same type, timestamp and duration as in
  // the whole capture.
  EXPECT_EQ(frame_times(path("joined.mp4")), whole_times);
}

TEST_F(IntrotoolVideo, FramesDirMatchesIntrotoolFrameAtTheSamePlayPositions) {
  ASSERT_EQ(video(kPart, {"--frames-dir", path("frames")}).exit_code, 0);
  int count = 0;
  // Only PNG files are counted, so any other file in the folder does not change the count.
  for (const auto& entry : fs::directory_iterator(path("frames"))) count += entry.path().extension() == ".png";
  EXPECT_EQ(count, kFrames);
  // The first and last frames of the part, 3600 and 3629.
  for (int frame : {kFirstFrame, kFirstFrame + kFrames - 1}) {
    SCOPED_TRACE(frame);
    // Multiplied before dividing, so the result is exact: 3600 × 44100 / 60 = 2,646,000, × 8 =
    // 21,168,000.
    const long position = long(frame) * 44100 / 60 * 8;
    const std::string single = path("single_" + std::to_string(frame) + ".png");
    ASSERT_EQ(run_program({INTROTOOL_PATH, "frame", "--size", "64x36", "--position", std::to_string(position), single})
                  .exit_code,
              0);
    char name[32];
    // Six digits, zero-padded: frame 3600 is frame_003600.png.
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    const std::string captured = file_bytes(path("frames/" + std::string(name)));
    ASSERT_FALSE(captured.empty());
    // The whole files are compared byte for byte, so the PNG encoding must match as well as the
    // pixels.
    EXPECT_TRUE(captured == file_bytes(single)) << name << " differs from introtool frame's PNG";
  }
}

TEST_F(IntrotoolVideo, ListPartsPrintsEachPartsFrameRange) {
  // No output is given, so --list-parts alone makes this a valid command line.
  const run_result listed = video({"--fps", "30", "--from", "2", "--to", "3", "--list-parts", "4"}, {});
  EXPECT_EQ(listed.exit_code, 0);
  // 30 fps from 2 s to 3 s is frames 60 to 90; cut into 4 the bounds are 60 + 30k/4 rounded down:
  // 60, 67, 75, 82, 90, each part's end being the next part's start.
  EXPECT_EQ(listed.out, "0 60 67\n1 67 75\n2 75 82\n3 82 90\n");
}

// Everything about the command line and the output's name is checked before the song is
// rendered: one line, exit code 2, nothing written.
TEST_F(IntrotoolVideo, BadArgumentsAndOutputNamesGiveOneLineAndExitCode2) {
  // A folder with an output's name, which must be refused as an output file.
  fs::create_directory(path("folder.mp4"));
  // An empty frames folder; that it is still empty at the end shows a shader that fails to build
  // writes no frame.
  fs::create_directory(path("frames"));
  // A regular file, refused where --frames-dir wants a folder.
  std::ofstream(path("file")) << "x";
  std::ofstream(path("broken.glsl")) << "#version 430\nconst vec2 size = vec2(1920, 1080);\nvoid main() { undeclared = 1; }\n";
  std::ofstream(path("broken.txt")) << "zoom 0 1 step\n";  // the other 27 tracks have no keys
  // Each case with a part of its one line, which begins "introtool video: ".
  const struct {
    // The arguments given, with no output appended.
    std::vector<std::string> args;
    // A piece of the expected error line, found anywhere in it.
    std::string says;
  } cases[] = {
      {{}, "give either an output file or --frames-dir DIR"},
      {{"--fps", "0", path("x.mp4")}, "--fps wants a whole number from 1 to 240, not '0'"},
      {{"--fps", "60.0", path("x.mp4")}, "--fps wants a whole number from 1 to 240, not '60.0'"},
      {{"--fps", " 60", path("x.mp4")}, "--fps wants a whole number from 1 to 240, not ' 60'"},
      {{"--fps", "0x3c", path("x.mp4")}, "--fps wants a whole number from 1 to 240, not '0x3c'"},
      {{"--fps", "30", "--fps", "30", path("x.mp4")}, "--fps given twice"},
      {{"--size", "63x36", path("x.mp4")}, "a video needs an even width and height"},
      {{"--from", "5", "--to", "4", path("x.mp4")}, "--to must be later than --from"},
      {{"--from", "200", path("x.mp4")}, "no frame of the show lies in that time range"},
      {{"--from", "nan", path("x.mp4")}, "--from wants a number of seconds, 0 or more, not 'nan'"},
      {{"--to", "inf", path("x.mp4")}, "--to wants a number of seconds, 0 or more, not 'inf'"},
      {{"--from", " 5", path("x.mp4")}, "--from wants a number of seconds, 0 or more, not ' 5'"},
      {{"--from", "0x10", path("x.mp4")}, "--from wants a number of seconds, 0 or more, not '0x10'"},
      {{"--from", "-1", path("x.mp4")}, "--from wants a number of seconds, 0 or more, not '-1'"},
      {{"--to", "5", "--to", "6", path("x.mp4")}, "--to given twice"},
      {{path("a.mp4"), "--frames-dir", path("d")}, "give either an output file or --frames-dir DIR"},
      {{"--frames-dir", path("d"), "--frames-dir", path("e")}, "--frames-dir given twice"},
      {{"--frames-dir", path("file")}, "file' is not a folder"},
      {{"--frames-dir", path("missing/d")}, "missing' does not exist"},
      {{"--bogus", path("x.mp4")}, "unknown option '--bogus'"},
      {{"--to", "1", path("x.png")}, "x.png': the file name must end in .mp4 or .mkv"},
      {{"--to", "1", path("x.txt")}, "x.txt': the file name must end in .mp4 or .mkv"},
      {{"--to", "1", path("x")}, "x': the file name must end in .mp4 or .mkv"},
      {{"--to", "1", path("folder.mp4")}, "folder.mp4' is a folder"},
      {{"--to", "1", path("missing/x.mp4")}, "missing' does not exist"},
      {{"--to", "1", path("x\n.png")}, "x\\n.png': the file name must end in .mp4 or .mkv"},
      {{"--part", "2/2", path("x.mp4")}, "--part wants K/N with N from 1 to 1000000 and K from 0 to N-1, not '2/2'"},
      {{"--part", "1/0", path("x.mp4")}, "--part wants K/N with N from 1 to 1000000 and K from 0 to N-1, not '1/0'"},
      {{"--part", "1", path("x.mp4")}, "--part wants K/N with N from 1 to 1000000 and K from 0 to N-1, not '1'"},
      {{"--part", " 0/2", path("x.mp4")}, "--part wants K/N with N from 1 to 1000000 and K from 0 to N-1, not ' 0/2'"},
      {{"--part", "0/2", "--part", "1/2", path("x.mp4")}, "--part given twice"},
      {{"--fps", "30", "--to", "1", "--part", "0/31", path("x.mp4")}, "the capture holds 30 frames, too few for 31 parts"},
      {{"--part", "0/2", "--list-parts", "2", path("x.mp4")}, "--part and --list-parts exclude each other"},
      {{"--fps", "30", "--to", "1", "--list-parts", "31"}, "the capture holds 30 frames, too few for 31 parts"},
      {{"--list-parts", "2", path("x.png")}, "x.png': the file name must end in .mp4 or .mkv"},
      {{"--to", "1", "--shader", path("broken.glsl"), path("x.mp4")}, "broken.glsl:3: the shader does not build: "},
      {{"--to", "1", "--shader", path("broken.glsl"), "--frames-dir", path("frames")},
       "broken.glsl:3: the shader does not build: "},
      {{"--to", "1", "--keys", path("broken.txt"), path("x.mp4")}, "broken.txt: track cam#x has no keys"},
      {{"--to", "1", "--keys", path("missing.txt"), path("x.mp4")}, "cannot read "},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Each argument is quoted in the trace, so leading spaces and the newline case show up in a
    // failure.
    for (const auto& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE(shown);
    const run_result r = video(c.args, {});
    EXPECT_EQ(r.exit_code, 2);
    // Exactly one newline in the error output: the name with a newline in it must be shown escaped
    // as \n, as the case expects.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind at position 0 tests that the message begins with the prefix.
    EXPECT_EQ(r.err.rfind("introtool video: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  std::vector<std::string> left;
  // After every case the folder holds only what this test made itself: no x.mp4, a.mp4, d or e was
  // created by a refused run.
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"broken.glsl", "broken.txt", "file", "folder.mp4", "frames"}));
  EXPECT_TRUE(fs::is_empty(path("frames")));
}

}  // namespace
