// introtool studio under its own Xvfb, driven by xdotool as a user would: reloads of a saved
// shader (red picture, an error in the title while the red stays, the error gone once mended)
// and of a saved keys file, moving by a row, playing, seeking while playing, and Escape.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/driver/show_process.h"
#include "tests/tools/run_program.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr double kRowsPerSecond = 44100.0 / 4793.0;
constexpr double kAudioBufferRows = 512.0 / 4793.0;  // one hand-over to the audio device
constexpr const char* kWindow = "xdotool search --name '^studio: '";

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a file as an editor saves it: a new file renamed over the old one.
void save(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".new";
  std::ofstream(temporary) << text;
  fs::rename(temporary, path);
}

// A shader whose passes both give opaque red.
const char* const kRedShader =
    "#version 430\n"
    "layout(location = 2) uniform float slot[39];\n"
    "#pragma slot_names\n"
    "out vec4 color;\n"
    "const vec2 resolution = vec2(1920, 1080);\n"
    "void main() { color = vec4(1, 0, 0, 1) + 0. * ROW; }\n";

class Studio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.ok()) << "no Xvfb";
    dir_ = fs::temp_directory_path() / ("studio_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    keys_ = dir_ / "keys.txt";
    shader_ = dir_ / "shader.glsl";
    fs::copy_file(SOURCE_DIR "/tracks/keys.txt", keys_);
    fs::copy_file(SOURCE_DIR "/visuals/shader.glsl", shader_);
  }
  void TearDown() override {
    if (program_.pid > 0) {
      kill(program_.pid, SIGKILL);
      program_wait(program_);
    }
    fs::remove_all(dir_);
  }

  void start(const std::vector<std::string>& options) {
    setenv("DISPLAY", screen_.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> argv = {INTROTOOL_PATH, "studio", "--keys", keys_.string(), "--shader", shader_.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_TRUE(program_start(program_, argv));
  }

  // Runs an xdotool command line on this screen; its standard output.
  std::string xdotool(const std::string& command) {
    const std::string line = "DISPLAY=" + screen_.display() + " " + command + " 2>/dev/null";
    std::string out;
    if (std::FILE* p = popen(line.c_str(), "r")) {
      char buffer[512];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::string title() { return xdotool(std::string(kWindow) + " getwindowname %1"); }
  void key(const char* name) { xdotool(std::string(kWindow) + " key --window %1 " + name); }

  // Waits up to `seconds` for a title that `wanted` accepts; returns the last title seen.
  template <class Test>
  std::string wait_for_title(Test wanted, double seconds) {
    const auto until = clock_type::now() + std::chrono::duration<double>(seconds);
    std::string t;
    while (!wanted(t = title()) && clock_type::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return t;
  }
  static double row_in(const std::string& title) {
    return title.rfind("studio: row ", 0) == 0 ? std::atof(title.c_str() + 12) : -1;
  }

  // Pixels of the screen that are pure red, and all pixels.
  int red_pixels() {
    int width = 0, height = 0;
    int red = 0;
    for (std::uint32_t p : screen_.grab(width, height)) red += p == 0xff0000;
    return red;
  }

  virtual_screen screen_{"640x480x24"};
  fs::path dir_, keys_, shader_;
  running_program program_;
};

TEST_F(Studio, ReloadsOnSaveAndKeepsTheRow) {
  start({"--size", "64x36", "--row", "10", "--paused"});
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t.rfind("studio: row", 0) == 0; }, 120),
            "studio: row 10.00 paused");
  key("Right");
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "studio: row 11.00 paused"; }, 20),
            "studio: row 11.00 paused");
  key("Tab");  // no display over the picture

  // A red shader turns the window red (128×72, twice the picture).
  save(shader_, kRedShader);
  const auto until = clock_type::now() + std::chrono::seconds(60);
  while (red_pixels() < 128 * 72 && clock_type::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_GE(red_pixels(), 128 * 72);

  // A broken shader: its error in the title, the red picture still drawn.
  save(shader_, std::string(kRedShader) + "void broken() { undeclared_name = 1; }\n");
  const std::string broken = wait_for_title([](const std::string& t) { return t.find(" error: ") != std::string::npos; }, 30);
  EXPECT_EQ(broken.rfind("studio: row 11.00 paused error: ", 0), 0u) << broken;
  EXPECT_NE(broken.find("shader.glsl:7: the shader does not build: `undeclared_name' undeclared"), std::string::npos)
      << "the file, the line in it and the driver's message: " << broken;
  EXPECT_GE(red_pixels(), 128 * 72);

  // Mended: the error goes.
  save(shader_, kRedShader);
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "studio: row 11.00 paused"; }, 30),
            "studio: row 11.00 paused");

  // 3 and 1: the picture at a quarter of --size (16×9) and back, still the red program, scaled
  // to the window.
  for (const char* scale : {"3", "1"}) {
    key(scale);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(title(), "studio: row 11.00 paused") << scale;
    EXPECT_GE(red_pixels(), 128 * 72) << scale;
  }

  // A keys file with an error names its file and line, and goes away once mended.
  const std::string keys = read_file(keys_);
  save(keys_, keys + "zoom 900 1 step\n");
  const std::string keys_error = wait_for_title([](const std::string& t) { return t.find(" error: ") != std::string::npos; }, 30);
  EXPECT_EQ(keys_error, "studio: row 11.00 paused error: " + keys_.string() +
                            ":238: row 900 of zoom is not after its previous key's row 928");
  save(keys_, keys);
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "studio: row 11.00 paused"; }, 30),
            "studio: row 11.00 paused");

  // [ and ] set a loop at the rows they are pressed at; playing stays inside it.
  key("bracketleft");
  key("Right");
  key("Right");
  key("bracketright");
  const std::string looped = "studio: row 13.00 paused loop 11.00-13.00";
  EXPECT_EQ(wait_for_title([&](const std::string& t) { return t == looped; }, 20), looped);
  key("space");
  EXPECT_NE(wait_for_title([](const std::string& t) { return t.find(" playing loop 11.00-13.00") != std::string::npos; }, 20)
                .find(" playing loop 11.00-13.00"),
            std::string::npos);
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double row = row_in(title());
    EXPECT_GE(row, 11.0);
    EXPECT_LE(row, 13.0 + 2 * kAudioBufferRows);
  }

  // Backspace clears the loop; playing, the row advances.
  key("BackSpace");
  const std::string playing = wait_for_title([](const std::string& t) { return t.find(" loop") == std::string::npos; }, 20);
  EXPECT_NE(playing.find(" playing"), std::string::npos) << playing;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_GT(row_in(title()), row_in(playing) + 1) << playing;

  // A seek while playing restarts the sound there at once: row 0 plus the time since, give or
  // take one audio buffer.
  const double before = row_in(title());
  const auto pressed = clock_type::now();
  key("Home");
  const std::string after = wait_for_title([&](const std::string& t) { return row_in(t) >= 0 && row_in(t) < before; }, 20);
  const double seconds = std::chrono::duration<double>(clock_type::now() - pressed).count();
  EXPECT_GE(row_in(after), 0.0) << after;
  EXPECT_LE(row_in(after), seconds * kRowsPerSecond + kAudioBufferRows) << after;

  key("Escape");
  const run_result result = program_wait(program_);
  program_.pid = -1;
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

// Arguments and files that cannot work: one line, exit code 2, before any window opens (the
// shader's compile needs the window's GL context, so it is left to the test above).
TEST(StudioArguments, RefusedInOneLine) {
  const fs::path dir = fs::temp_directory_path() / ("studio_args_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string broken_keys = (dir / "keys.txt").string();
  std::ofstream(broken_keys) << "zoom 0 1 step\nzoom 0 2 step\n";
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--row", "1009"}, "--row wants a number from 0 to 1008"},
      {{"--loop", "5:3"}, "--loop wants A:B"},
      {{"--loop", "5"}, "--loop wants A:B"},
      {{"--loop", "1:2000"}, "--loop wants A:B"},
      {{"--size", "0x9"}, "--size wants WIDTHxHEIGHT"},
      {{"--paused", "--paused"}, "--paused given twice"},
      {{"extra"}, "no operands"},
      {{"--keys", broken_keys}, broken_keys + ":2: row 0 of zoom is not after its previous key's row 0"},
      {{"--shader", (dir / "missing.glsl").string()}, "cannot read " + (dir / "missing.glsl").string()},
  };
  // The source tree's root holds the default files; elsewhere they must be named.
  const fs::path started_in = fs::current_path();
  const auto refused = [](const std::vector<std::string>& args, const std::string& says) {
    std::vector<std::string> argv = {INTROTOOL_PATH, "studio"};
    argv.insert(argv.end(), args.begin(), args.end());
    const run_result r = run_program(argv);
    EXPECT_EQ(r.exit_code, 2) << says;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  };
  fs::current_path(SOURCE_DIR);
  for (const auto& c : cases) refused(c.args, c.says);
  fs::current_path(dir);
  refused({}, "no tracks/keys.txt here: run the studio from the source tree's root");
  refused({"--keys", (fs::path(SOURCE_DIR) / "tracks/keys.txt").string()}, "no visuals/shader.glsl here");
  fs::current_path(started_in);
  fs::remove_all(dir);
}

}  // namespace
