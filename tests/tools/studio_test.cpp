// introtool studio under its own Xvfb, driven by xdotool as an author would, on a small keys
// file of its own and a shader whose colour follows one track (zoom above 2: red, else green;
// its blue a marker that each test can change): editing and saving keys, undo, the prompt
// before quitting with unsaved edits, an outside save while modified or just before a save, a
// FIFO in the keys file's place, the unsaved edits kept on every end, reloads of the shader and
// the keys, a saved song heard (and a broken one not), a note entered in the song grid, saved
// and undone, on the fixture song and on a copy of the show's own song, the loop and the song's
// end; and no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "common/show_constants.h"
#include "synth/song_text.h"
#include "tests/driver/show_process.h"
#include "tests/tools/run_program.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr const char* kWindow = "xdotool search --name '^studio: '";
constexpr double kWaitSeconds = 120;  // generous: the machine may be loaded
constexpr std::uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kMagenta = 0xff00ff, kCyan = 0x00ffff;
constexpr int kEnoughPixels = 64 * 36;  // the picture is 64×36, scaled up

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a file as an editor saves it: a new file renamed over the old one.
void save(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".new";
  std::ofstream(temporary, std::ios::binary) << text;
  fs::rename(temporary, path);
}

// Red where zoom is above 2, green elsewhere, with `blue` as its blue.
std::string zoom_shader(const char* blue) {
  return std::string(
             "#version 430\n"
             "#pragma slot_names\n"
             "layout(location = 2) uniform float slot[SLOT_COUNT];\n"
             "out vec4 color;\n"
             "const vec2 resolution = vec2(1920, 1080);\n"
             "void main() { color = vec4(ZOOM > 2.0 ? 1.0 : 0.0, ZOOM > 2.0 ? 0.0 : 1.0, ") +
         blue + ", 1) + 0. * ROW; }\n";
}

// The fixture's zoom key at row 0 ("zoom      0      1  linear  # rises") with another value.
std::string with_first_zoom(const std::string& keys, const std::string& value) {
  const std::string from = "zoom      0      1  linear";
  std::string text = keys;
  text.replace(text.find(from), from.size(), "zoom      0 " + std::string(6 - value.size(), ' ') + value + "  linear");
  return text;
}

// What `after` has that `before` has not ("> LINE") and the other way round ("< LINE"), line
// by line whatever the order: enough to see that one key's line came, went or changed.
std::vector<std::string> changed_lines(const std::string& before, const std::string& after) {
  std::vector<std::string> a, b, changed;
  for (auto [text, lines] : {std::pair{&before, &a}, std::pair{&after, &b}}) {
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) lines->push_back(line);
    std::sort(lines->begin(), lines->end());
  }
  std::vector<std::string> only_after, only_before;
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_after));
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_before));
  for (const std::string& line : only_before) changed.push_back("< " + line);
  for (const std::string& line : only_after) changed.push_back("> " + line);
  return changed;
}

class Studio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.ok()) << "no Xvfb";
    dir_ = fs::temp_directory_path() / ("studio_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    keys_ = dir_ / "keys.txt";
    shader_ = dir_ / "shader.glsl";
    song_ = dir_ / "song.txt";
    fs::copy_file(FIXTURE_KEYS, keys_);
    fs::copy_file(FIXTURE_SONG, song_);
    save(shader_, zoom_shader("0.0"));
  }
  void TearDown() override {
    if (program_.pid > 0) {
      kill(program_.pid, SIGKILL);
      program_wait(program_);
    }
    fs::remove_all(dir_);
  }

  // Starts the studio at a small picture and waits for its first title.
  void start(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--keys", keys_.string(), "--shader", shader_.string(),
                                          "--song", song_.string(), "--size",   "64x36"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    start_with(arguments);
  }
  // Starts introtool studio with `arguments` alone.
  void start_with(const std::vector<std::string>& arguments) {
    setenv("DISPLAY", screen_.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> argv = {INTROTOOL_PATH, "studio"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(program_start(program_, argv));
    ASSERT_EQ(wait_for_title([](const std::string& t) { return t.rfind("studio: row", 0) == 0; }).rfind("studio: row", 0),
              0u);
  }
  // The window's height in pixels.
  int window_height() {
    const std::string geometry = xdotool(std::string(kWindow) + " getwindowgeometry %1");
    const std::size_t x = geometry.find('x', geometry.find("Geometry: "));
    return x == std::string::npos ? 0 : std::atoi(geometry.c_str() + x + 1);
  }
  run_result stopped() {
    const run_result result = program_wait(program_);
    program_.pid = -1;
    return result;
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
  void keys(const std::string& names) { xdotool(std::string(kWindow) + " key --window %1 " + names); }

  // Waits for a title that `wanted` accepts; returns the last title seen.
  std::string wait_for_title(const std::function<bool(const std::string&)>& wanted) {
    const auto until = clock_type::now() + std::chrono::duration<double>(kWaitSeconds);
    std::string t;
    while (!wanted(t = title()) && clock_type::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return t;
  }
  std::string wait_for_title(const std::string& wanted) {
    return wait_for_title([&](const std::string& t) { return t == wanted; });
  }
  static double row_in(const std::string& title) {
    return title.rfind("studio: row ", 0) == 0 ? std::atof(title.c_str() + 12) : -1;
  }

  int pixels_of(std::uint32_t colour) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> screen = screen_.grab(width, height);
    return int(std::count(screen.begin(), screen.end(), colour));
  }
  // Waits until the screen shows the picture in `colour`.
  bool wait_for_colour(std::uint32_t colour) {
    const auto until = clock_type::now() + std::chrono::duration<double>(kWaitSeconds);
    while (pixels_of(colour) < kEnoughPixels && clock_type::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return pixels_of(colour) >= kEnoughPixels;
  }
  // Waits until the file holds `text`.
  bool wait_for_file(const fs::path& path, const std::string& text) {
    const auto until = clock_type::now() + std::chrono::duration<double>(kWaitSeconds);
    while (read_file(path) != text && clock_type::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return read_file(path) == text;
  }

  // introtool frame of row 4 with the files as they stand.
  std::string frame_at_row_4() {
    const fs::path png = dir_ / "frame.png";
    const run_result r = run_program({INTROTOOL_PATH, "frame", "--row", "4", "--size", "16x9", "--keys", keys_.string(),
                                      "--shader", shader_.string(), png.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_file(png);
  }

  virtual_screen screen_{"1280x800x24"};
  fs::path dir_, keys_, shader_, song_;
  running_program program_;
};

// A value typed at a row and saved: the file differs by that key's line, the studio's picture
// and introtool frame follow it; undone and saved, the bytes come back.
TEST_F(Studio, TypedKeySavedUndoneAndSavedAgain) {
  const std::string original = read_file(keys_);
  const std::string frame_before = frame_at_row_4();
  start({"--row", "4", "--paused"});
  keys("Tab");  // the picture fills the window
  EXPECT_TRUE(wait_for_colour(kGreen));  // zoom at row 4: 1.375

  keys("Tab 3 Return");  // zoom is the fixture's first column
  EXPECT_EQ(wait_for_title("studio: row 4.00 paused modified"), "studio: row 4.00 paused modified");
  keys("Tab");
  EXPECT_TRUE(wait_for_colour(kRed)) << "an edit shows in the next frame";
  keys("ctrl+s");
  EXPECT_EQ(wait_for_title("studio: row 4.00 paused"), "studio: row 4.00 paused");
  EXPECT_EQ(changed_lines(original, read_file(keys_)), std::vector<std::string>{"> zoom      4      3  linear"});
  EXPECT_NE(frame_at_row_4(), frame_before);

  keys("ctrl+z ctrl+s");
  EXPECT_TRUE(wait_for_file(keys_, original));
  EXPECT_TRUE(wait_for_colour(kGreen));
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// Escape with unsaved edits asks first; Escape again quits without saving.
TEST_F(Studio, QuitWithUnsavedEditsAsksFirst) {
  const std::string original = read_file(keys_);
  start({"--row", "16", "--paused"});
  keys("Delete Escape Down");  // zoom, the first column
  EXPECT_EQ(wait_for_title("studio: row 17.00 paused modified"), "studio: row 17.00 paused modified")
      << "the first Escape does not quit";
  keys("Escape Escape");
  const run_result result = stopped();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_file(keys_), original);
}

// An outside save while modified is not loaded (the picture keeps the studio's keys), and the
// first Ctrl+S does not overwrite it: the second does.
TEST_F(Studio, OutsideSaveWhileModifiedIsKept) {
  const std::string original = read_file(keys_);
  start({"--row", "4", "--paused"});
  keys("3 Return Tab");
  EXPECT_EQ(wait_for_title("studio: row 4.00 paused modified"), "studio: row 4.00 paused modified");
  EXPECT_TRUE(wait_for_colour(kRed));
  const std::string outside = with_first_zoom(read_file(keys_), "1.5");
  save(keys_, outside);
  // The files are looked at keys first: once the new shader shows, the keys were looked at too.
  save(shader_, zoom_shader("1.0"));
  EXPECT_TRUE(wait_for_colour(kMagenta)) << "the studio's keys still, not the outside save's (cyan)";
  EXPECT_EQ(pixels_of(kCyan), 0);
  keys("ctrl+s Down");
  EXPECT_EQ(wait_for_title("studio: row 5.00 paused modified"), "studio: row 5.00 paused modified");
  EXPECT_EQ(read_file(keys_), outside) << "one Ctrl+S does not overwrite an outside change";
  keys("ctrl+s");
  EXPECT_EQ(wait_for_title("studio: row 5.00 paused"), "studio: row 5.00 paused");
  EXPECT_EQ(changed_lines(original, read_file(keys_)), std::vector<std::string>{"> zoom      4      3  linear"})
      << "the studio's keys over the outside change";
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// SIGTERM with unsaved edits writes them beside the keys file, says so in one line and leaves
// the keys file alone.
TEST_F(Studio, SigtermKeepsUnsavedEdits) {
  const std::string original = read_file(keys_);
  start({"--row", "4", "--paused"});
  keys("3 Return");
  EXPECT_EQ(wait_for_title("studio: row 4.00 paused modified"), "studio: row 4.00 paused modified");
  kill(program_.pid, SIGTERM);
  const run_result result = stopped();
  EXPECT_EQ(result.signal, SIGTERM);
  const fs::path unsaved = keys_.string() + ".unsaved";
  EXPECT_EQ(result.err, "introtool studio: interrupted by SIGTERM; unsaved edits written to " + unsaved.string() + "\n");
  EXPECT_EQ(read_file(keys_), original);
  EXPECT_EQ(changed_lines(original, read_file(unsaved)), std::vector<std::string>{"> zoom      4      3  linear"});
}

// An outside save just before Ctrl+S, whether the studio has looked at the file since or not and
// whether it reads or not, is never overwritten by that Ctrl+S: the studio compares the file
// with the one it loaded right before replacing it. The next Ctrl+S overwrites it.
TEST_F(Studio, OutsideSaveJustBeforeCtrlSIsKept) {
  const struct {
    const char* what;
    std::string edit_before, line, edit_after;
  } cases[] = {
      {"an outside line appended while modified, then Ctrl+S at once", "7 7 Return", "# outside save\n", ""},
      {"a broken outside save while unmodified, then an edit and Ctrl+S", "", "cam#x 300 oops linear\n", "8 8 Return"},
  };
  const std::string original = read_file(keys_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start({"--row", "4", "--paused"});
    if (!c.edit_before.empty()) {
      keys(c.edit_before);
      EXPECT_EQ(wait_for_title("studio: row 4.00 paused modified"), "studio: row 4.00 paused modified");
    }
    std::ofstream(keys_, std::ios::app) << c.line;  // in place, as `echo LINE >> keys.txt`
    if (!c.edit_after.empty()) {
      const std::string broken_line = ":" + std::to_string(std::count(original.begin(), original.end(), '\n') + 1) + ": ";
      EXPECT_NE(wait_for_title([](const std::string& t) { return t.find(" error: ") != std::string::npos; })
                    .find(keys_.string() + broken_line),
                std::string::npos)
          << "the broken line is shown";
      keys(c.edit_after);
    }
    keys("ctrl+s Down");
    EXPECT_EQ(wait_for_title([](const std::string& t) { return t.rfind("studio: row 5.00 paused modified", 0) == 0; })
                  .rfind("studio: row 5.00 paused modified", 0),
              0u)
        << "still modified: not saved";
    EXPECT_EQ(read_file(keys_), original + c.line) << "the outside line is kept";
    keys("ctrl+s");
    EXPECT_EQ(wait_for_title("studio: row 5.00 paused"), "studio: row 5.00 paused");
    EXPECT_EQ(read_file(keys_).find(c.line), std::string::npos) << "the second Ctrl+S overwrites it";
    keys("Escape");
    EXPECT_EQ(stopped().exit_code, 0);
    save(keys_, original);
  }
}

// A FIFO put in the keys file's place is never waited on: the studio shows that it cannot read
// it, refuses to save into it, and goes on.
TEST_F(Studio, FifoInPlaceOfTheKeysFileIsNeverWaitedOn) {
  start({"--row", "4", "--paused"});
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::rename(fifo, keys_);
  const std::string refused = "cannot read " + keys_.string() + ": not a regular file";
  EXPECT_EQ(wait_for_title("studio: row 4.00 paused error: " + refused), "studio: row 4.00 paused error: " + refused);
  keys("3 Return ctrl+s ctrl+s Down");
  EXPECT_EQ(wait_for_title("studio: row 5.00 paused modified error: " + refused),
            "studio: row 5.00 paused modified error: " + refused);
  EXPECT_TRUE(fs::is_fifo(keys_));
  keys("Escape Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// Every way the studio ends with unsaved edits writes them into a new file beside the keys file
// and names it in its one line: never over an earlier such file, a planted link or a FIFO (then
// KEYS.unsaved.1), and never when nothing is unsaved (right after a save).
TEST_F(Studio, UnsavedEditsOnEveryEnd) {
  enum class ending { sigterm, sigint, window_closed, connection_lost };
  const fs::path unsaved = keys_.string() + ".unsaved", other = dir_ / "other.txt";
  const struct {
    const char* what;
    std::function<void()> plant;
    bool saved;
    ending how;
    std::string line;           // after the prefix
    std::string written;        // empty: none
  } cases[] = {
      {"SIGTERM right after a save", [] {}, true, ending::sigterm, "interrupted by SIGTERM", ""},
      {"SIGTERM, an earlier copy there", [&] { std::ofstream(unsaved) << "earlier\n"; }, false, ending::sigterm,
       "interrupted by SIGTERM; unsaved edits written to " + unsaved.string() + ".1", unsaved.string() + ".1"},
      {"SIGTERM, a link planted", [&] { fs::create_symlink(other, unsaved); }, false, ending::sigterm,
       "interrupted by SIGTERM; unsaved edits written to " + unsaved.string() + ".1", unsaved.string() + ".1"},
      {"SIGINT, a FIFO planted", [&] { ASSERT_EQ(mkfifo(unsaved.c_str(), 0600), 0); }, false, ending::sigint,
       "interrupted by SIGINT; unsaved edits written to " + unsaved.string() + ".1", unsaved.string() + ".1"},
      {"the window closed by another program", [] {}, false, ending::window_closed,
       "the window was closed by another program; unsaved edits written to " + unsaved.string(), unsaved.string()},
      {"the X connection lost", [] {}, false, ending::connection_lost,
       "the connection to the X server was lost; unsaved edits written to " + unsaved.string(), unsaved.string()},
  };
  const std::string original = read_file(keys_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(other) << "other\n";
    c.plant();
    const fs::file_type planted = fs::symlink_status(unsaved).type();
    // Read only as a regular file: the test would wait on a FIFO itself.
    const auto text_of = [](const fs::path& p) { return fs::is_regular_file(fs::symlink_status(p)) ? read_file(p) : ""; };
    const std::string planted_text = text_of(unsaved);
    start({"--row", "4", "--paused"});
    keys("3 Return");
    EXPECT_EQ(wait_for_title("studio: row 4.00 paused modified"), "studio: row 4.00 paused modified");
    if (c.saved) {
      keys("ctrl+s");
      EXPECT_EQ(wait_for_title("studio: row 4.00 paused"), "studio: row 4.00 paused");
    }
    const std::string kept = read_file(keys_);
    switch (c.how) {
      case ending::sigterm: kill(program_.pid, SIGTERM); break;
      case ending::sigint: kill(program_.pid, SIGINT); break;
      case ending::window_closed: xdotool(std::string(kWindow) + " windowclose %1"); break;
      case ending::connection_lost: xdotool("xkill -id " + xdotool(kWindow)); break;
    }
    const run_result result = stopped();
    const bool by_signal = c.how == ending::sigterm || c.how == ending::sigint;
    EXPECT_EQ(result.signal, c.how == ending::sigterm ? SIGTERM : c.how == ending::sigint ? SIGINT : 0);
    EXPECT_EQ(result.exit_code, by_signal ? -1 : 1);
    EXPECT_EQ(result.err, (c.how == ending::connection_lost ? "introtool: " : "introtool studio: ") + c.line + "\n");
    EXPECT_EQ(read_file(keys_), kept) << "the keys file is left alone";
    EXPECT_EQ(fs::symlink_status(unsaved).type(), c.written == unsaved.string() ? fs::file_type::regular : planted);
    if (c.written != unsaved.string()) {
      EXPECT_EQ(text_of(unsaved), planted_text) << "what was there is kept";
    }
    EXPECT_EQ(read_file(other), "other\n") << "a link's target is never written";
    if (c.written.empty()) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(unsaved))) << "nothing unsaved, nothing written";
    } else {
      EXPECT_EQ(changed_lines(original, read_file(c.written)), std::vector<std::string>{"> zoom      4      3  linear"});
    }
    for (const fs::path& p : {unsaved, fs::path(unsaved.string() + ".1"), other}) fs::remove(p);
    save(keys_, original);
  }
}

// Outside saves without edits here: the keys file's values reach the picture, also from a copy
// of the same size and time renamed over it; a broken shader shows its error while the last
// good one draws, and the error goes once mended.
TEST_F(Studio, ReloadsOutsideSaves) {
  start({"--row", "4", "--paused", "--loop", "4:8"});
  EXPECT_EQ(title(), "studio: row 4.00 paused loop 4.00-8.00");
  keys("Tab");
  EXPECT_TRUE(wait_for_colour(kGreen));
  const std::string original = read_file(keys_);
  save(keys_, with_first_zoom(original, "4"));
  EXPECT_TRUE(wait_for_colour(kRed));
  // A copy of the same size and modification time renamed over it is a change too.
  const fs::path copy = dir_ / "copy.txt";
  std::ofstream(copy, std::ios::binary) << with_first_zoom(original, "1");
  fs::last_write_time(copy, fs::last_write_time(keys_));
  ASSERT_EQ(fs::file_size(copy), fs::file_size(keys_));
  fs::rename(copy, keys_);
  EXPECT_TRUE(wait_for_colour(kGreen));

  save(shader_, zoom_shader("0.0") + "void broken() { undeclared_name = 1; }\n");
  const std::string broken = wait_for_title([](const std::string& t) { return t.find(" error: ") != std::string::npos; });
  EXPECT_EQ(broken.rfind("studio: row 4.00 paused loop 4.00-8.00 error: ", 0), 0u) << broken;
  EXPECT_NE(broken.find("shader.glsl:7: the shader does not build: `undeclared_name' undeclared"), std::string::npos)
      << "the file, the line in it and the driver's message: " << broken;
  EXPECT_GE(pixels_of(kGreen), kEnoughPixels);
  save(shader_, zoom_shader("1.0"));
  EXPECT_EQ(wait_for_title("studio: row 4.00 paused loop 4.00-8.00"), "studio: row 4.00 paused loop 4.00-8.00");
  EXPECT_TRUE(wait_for_colour(kCyan));
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// The song file with one of its notes changed (in a pattern first played at row 64),
// saved: rendered while the song before it plays on, then heard at the row the studio is at,
// still paused there. A broken save shows its error and the song heard stays; mended, it is heard.
TEST_F(Studio, SavedSongIsRenderedThenHeardAndABrokenOneIsNot) {
  const std::string original = read_file(song_);
  const auto with = [&](const char* after, const char* from, const char* to) {
    std::string text = original;
    const std::size_t at = text.find(from, text.find(after));
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, std::strlen(from), to);
  };
  start({"--row", "100", "--paused"});
  save(song_, with("\npattern 6 ", "45", "46"));
  const std::string rendering = wait_for_title([](const std::string& t) { return t.find(" rendering") != std::string::npos; });
  EXPECT_EQ(rendering.rfind("studio: row 100.00 paused", 0), 0u) << rendering;
  EXPECT_EQ(wait_for_title("studio: row 100.00 paused song 2"), "studio: row 100.00 paused song 2");

  save(song_, with("instrument 0 lead", "decay=60", "decay=666"));
  const std::string broken = wait_for_title([](const std::string& t) { return t.find(" error: ") != std::string::npos; });
  EXPECT_EQ(broken.rfind("studio: row 100.00 paused song 2 error: " + song_.string() + ":", 0), 0u) << broken;
  EXPECT_NE(broken.find("instrument 0 (lead), unit 0"), std::string::npos) << broken;

  save(song_, with("instrument 0 lead", "decay=60", "decay=66"));
  EXPECT_EQ(wait_for_title("studio: row 100.00 paused song 3"), "studio: row 100.00 paused song 3");
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// In the song grid at row 64 (order position 4, where the lead plays pattern 1, as at four
// other places): a note code typed and saved changes exactly that cell of that pattern, heard
// before it is saved; undone and saved, the bytes come back. A pattern made unique there and a
// note played on the piano keys: a new pattern line after the last one and the order entry.
TEST_F(Studio, SongNoteTypedSavedUndoneAndSavedAgain) {
  const std::string original = read_file(song_);
  start({"--row", "64", "--paused"});
  keys("F2 5 2 Return");
  EXPECT_EQ(wait_for_title("studio: row 64.00 paused modified song 2"), "studio: row 64.00 paused modified song 2");
  keys("ctrl+s");
  EXPECT_EQ(wait_for_title("studio: row 64.00 paused song 2"), "studio: row 64.00 paused song 2");
  EXPECT_EQ(changed_lines(original, read_file(song_)),
            (std::vector<std::string>{"< pattern 1  40  -   -   40  |   -   -   -   52  -   -   -   40  |   |   -  # lead",
                                      "> pattern 1  52  -   -   40  |   -   -   -   52  -   -   -   40  |   |   -  # lead"}));
  keys("ctrl+z ctrl+s");
  EXPECT_TRUE(wait_for_file(song_, original));

  keys("ctrl+u z ctrl+s");  // C-2, the piano's lower octave at first
  const std::string saved = wait_for_title([&](const std::string& t) { return read_file(song_) != original && t.find(" modified") == std::string::npos; });
  EXPECT_EQ(saved.rfind("studio: row 64.00 paused song ", 0), 0u) << saved;
  EXPECT_EQ(changed_lines(original, read_file(song_)),
            (std::vector<std::string>{"< 4     1    3    4    -    6    6    -    -    -    -    -    -    -    -",
                                      "> 4     7    3    4    -    6    6    -    -    -    -    -    -    -    -",
                                      "> pattern 7  48  -   -   40  |   -   -   -   52  -   -   -   40  |   |   -"}));
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// The lines of `text`.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words of a song file's line, its comment left out.
std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

song_text::song_file parsed_song(const std::string& text) {
  song_text::song_file song;
  std::string error;
  EXPECT_TRUE(song_text::parse_song(text, "song.txt", song, error)) << error;
  return song;
}

// The show's own song, a copy of it, and what is expected of it taken from the copy as it stands.
// Paused at row 900, one parameter of instrument 0 saved from outside is heard: the title counts
// song 2. Then at row 304 in the song grid, 52 typed into the first track's cell and saved makes
// the note played there 52 and changes only that cell of the pattern the order plays there;
// undone and saved, the bytes come back.
TEST_F(Studio, TheShowsSongEditedFromOutsideAtRow900AndInTheGridAtRow304) {
  fs::copy_file(SOURCE_DIR "/synth/song.txt", song_, fs::copy_options::overwrite_existing);
  const std::string original = read_file(song_);
  start({"--row", "900", "--paused", "--title-counts"});
  // The show's song heard first, as an author finds it once the studio has opened.
  wait_for_title([](const std::string& t) { return t.find(" heard 1") != std::string::npos; });

  // Instrument 0's first parameter, a step up (down from 128).
  std::string outside = original;
  const std::size_t equals = outside.find('=', outside.find("\ninstrument 0 "));
  ASSERT_NE(equals, std::string::npos);
  const std::size_t digits = outside.find_first_not_of("0123456789", equals + 1) - equals - 1;
  const int value = std::stoi(outside.substr(equals + 1, digits));
  outside.replace(equals + 1, digits, std::to_string(value == 128 ? value - 1 : value + 1));
  const auto saved_at = std::chrono::steady_clock::now();
  save(song_, outside);
  const std::string heard = wait_for_title([](const std::string& t) { return t.find(" song 2") != std::string::npos; });
  // How long it took, for the performance notes; not a condition of the test.
  std::printf("song 2 in the title %.2f s after the outside save\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - saved_at).count());
  EXPECT_EQ(heard.rfind("studio: row 900.00 paused", 0), 0u) << heard;
  EXPECT_NE(heard.find(" song 2"), std::string::npos) << heard;

  keys("ctrl+g 3 0 4 Return");
  EXPECT_EQ(row_in(wait_for_title([](const std::string& t) { return row_in(t) == 304; })), 304);
  keys("F2 5 2 Return");
  EXPECT_NE(wait_for_title([](const std::string& t) { return t.find(" modified") != std::string::npos; }).find(" modified"),
            std::string::npos);
  keys("ctrl+s");
  const std::string saved =
      wait_for_title([&](const std::string& t) { return read_file(song_) != outside && t.find(" modified") == std::string::npos; });
  EXPECT_EQ(saved.find(" modified"), std::string::npos) << saved;

  const std::string edited = read_file(song_);
  const song_text::song_file before = parsed_song(outside), after = parsed_song(edited);
  EXPECT_EQ(vx::note_code(after.song(), 0, 304), 52);
  const int pattern = before.tracks[std::size_t(304 / show::kRowsPerPattern)];  // track 0's order entry there
  const std::size_t cell = 2 + 304 % show::kRowsPerPattern;                    // its word in the pattern's line
  const std::vector<std::string> old_lines = lines_of(outside), new_lines = lines_of(edited);
  ASSERT_EQ(old_lines.size(), new_lines.size());
  int changed = 0;
  for (std::size_t i = 0; i < old_lines.size(); ++i) {
    if (old_lines[i] == new_lines[i]) continue;
    ++changed;
    std::vector<std::string> expected = words_of(old_lines[i]);
    ASSERT_GT(expected.size(), cell) << old_lines[i];
    EXPECT_EQ(expected[0], "pattern") << old_lines[i];
    EXPECT_EQ(expected[1], std::to_string(pattern)) << old_lines[i];
    expected[cell] = "52";
    EXPECT_EQ(words_of(new_lines[i]), expected) << new_lines[i];
  }
  EXPECT_EQ(changed, 1) << "one line: the pattern's";

  keys("ctrl+z ctrl+s");
  EXPECT_TRUE(wait_for_file(song_, outside));
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// SIGTERM with an unsaved song edit writes the song's text beside it and leaves the song file
// alone.
TEST_F(Studio, SigtermKeepsUnsavedSongEdits) {
  const std::string original = read_file(song_);
  start({"--row", "64", "--paused"});
  keys("F2 5 2 Return");
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t.find(" modified") != std::string::npos; }).rfind(
                "studio: row 64.00 paused modified", 0),
            0u);
  kill(program_.pid, SIGTERM);
  const run_result result = stopped();
  EXPECT_EQ(result.signal, SIGTERM);
  const fs::path unsaved = song_.string() + ".unsaved";
  EXPECT_EQ(result.err, "introtool studio: interrupted by SIGTERM; unsaved edits written to " + unsaved.string() + "\n");
  EXPECT_EQ(read_file(song_), original);
  EXPECT_EQ(changed_lines(original, read_file(unsaved)).size(), 2u);
}

// Playing in a loop goes back to its start: a reading below the one before it, and every
// reading inside the loop (give or take the device's buffers).
TEST_F(Studio, LoopWraps) {
  start({"--loop", "10:11"});
  double before = -1;
  bool wrapped = false;
  const auto until = clock_type::now() + std::chrono::duration<double>(kWaitSeconds);
  while (!wrapped && clock_type::now() < until) {
    const double row = row_in(title());
    EXPECT_GE(row, 10.0);
    EXPECT_LE(row, 11.25);
    wrapped = before >= 0 && row < before;
    before = row;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(wrapped);
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// The song's end pauses.
TEST_F(Studio, PausesAtTheSongsEnd) {
  start({"--row", "1007"});
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t.find(" paused") != std::string::npos; }),
            "studio: row 1008.00 paused");
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// Another program destroying the window: one line, exit code 1, no X error dump.
TEST_F(Studio, WindowClosedByAnotherProgramIsOneLine) {
  start({"--paused"});
  xdotool(std::string(kWindow) + " windowclose %1");
  const run_result result = stopped();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "introtool studio: the window was closed by another program\n");
}

// Ctrl+G and a row goes there; a click in the grid's rows moves the cursor to the row clicked,
// the same number of rows from the centred cursor each time.
TEST_F(Studio, GoToARowAndClickARow) {
  start({"--row", "4", "--paused"});
  keys("ctrl+g 6 0 0 Return");
  EXPECT_EQ(wait_for_title("studio: row 600.00 paused"), "studio: row 600.00 paused");
  const int low_in_the_grid = window_height() - 40;  // above the status line
  xdotool(std::string(kWindow) + " mousemove --window %1 700 " + std::to_string(low_in_the_grid) + " click 1");
  const double first = row_in(wait_for_title([](const std::string& t) { return t != "studio: row 600.00 paused"; }));
  EXPECT_GT(first, 600);
  // The second click lands 60 pixels aside, in another column: two clicks at one place in quick
  // succession are a double click, which starts an entry instead.
  xdotool(std::string(kWindow) + " mousemove --window %1 760 " + std::to_string(low_in_the_grid) + " click 1");
  const double second = row_in(wait_for_title([&](const std::string& t) { return row_in(t) != first; }));
  EXPECT_EQ(second - first, first - 600) << "the same place in the grid is as many rows from the cursor";
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// With --row 448 and playing, the first frame shows row 448.00 (the clock starts with it). Then,
// once the song is heard and paused: ten moves across tracks compute no picture, and a row moved
// computes exactly one (the title counts them under --title-counts). The rows moved to are
// before 448, rendered before the song was heard, so that no sync value arriving changes the
// picture meanwhile.
TEST_F(Studio, FirstFrameAtTheRowAskedAndAPictureOnlyWhenItChanges) {
  start({"--row", "448", "--title-counts"});
  const std::string first = title();
  EXPECT_NE(first.find(" playing pictures "), std::string::npos) << first;
  EXPECT_NE(first.find(" first 448.00 heard "), std::string::npos) << first;
  const auto ends_with = [](const std::string& t, const std::string& end) {
    return t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
  };
  const std::string heard = wait_for_title([&](const std::string& t) { return ends_with(t, " heard 1"); });
  EXPECT_TRUE(ends_with(heard, " heard 1")) << heard;
  keys("space");
  const std::string paused = wait_for_title([](const std::string& t) { return t.find(" paused pictures ") != std::string::npos; });
  EXPECT_NE(paused.find(" paused pictures "), std::string::npos) << paused;
  // The pictures counted once the title shows `row` paused.
  const auto pictures_at = [&](const char* row) {
    const std::string head = std::string("studio: row ") + row + " paused pictures ";
    const std::string t = wait_for_title([&](const std::string& now) { return now.rfind(head, 0) == 0; });
    EXPECT_EQ(t.rfind(head, 0), 0u) << t;
    return std::atoi(t.c_str() + head.size());
  };
  keys("ctrl+g 4 0 0 Return");
  const int before = pictures_at("400.00");
  keys("Right Right Right Right Right Right Right Right Right Right Up");
  EXPECT_EQ(pictures_at("399.00"), before + 1) << "ten moves across tracks and one row up";
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// Insert at zoom's key at row 16: that key and the later one a row later in the saved file,
// their lines otherwise as they were.
TEST_F(Studio, AnInsertedRowMovesLaterKeysInTheSavedFile) {
  const std::string original = read_file(keys_);
  start({"--row", "16", "--paused"});
  keys("Insert");
  EXPECT_EQ(wait_for_title("studio: row 16.00 paused modified"), "studio: row 16.00 paused modified");
  keys("ctrl+s");
  EXPECT_EQ(wait_for_title("studio: row 16.00 paused"), "studio: row 16.00 paused");
  EXPECT_EQ(changed_lines(original, read_file(keys_)),
            (std::vector<std::string>{"< zoom     16    2.5  smooth", "< zoom     32  0.156  step    # held",
                                      "> zoom     17    2.5  smooth", "> zoom     33  0.156  step    # held"}));
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// A folder made by --new says how to open it again, and opens so; so does a folder of a show
// from inside it.
TEST_F(Studio, AFolderIsAShow) {
  const fs::path made = dir_ / "made";
  start_with({"--new", made.string(), "--paused", "--size", "64x36"});
  keys("Escape");
  const run_result result = stopped();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "introtool studio: the show is in '" + made.string() + "': introtool studio '" + made.string() +
                            "' opens it again\n");
  start_with({made.string(), "--paused", "--size", "64x36", "--row", "3"});
  EXPECT_EQ(title(), "studio: row 3.00 paused");
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
  // The fixture's show, from inside its folder.
  fs::rename(keys_, made / "keys.txt");
  fs::rename(shader_, made / "shader.glsl");
  fs::rename(song_, made / "song.txt");
  const fs::path started_in = fs::current_path();
  fs::current_path(made);
  start_with({"--paused", "--size", "64x36", "--row", "5"});
  fs::current_path(started_in);
  EXPECT_EQ(title(), "studio: row 5.00 paused");
  keys("Escape");
  EXPECT_EQ(stopped().exit_code, 0);
}

// Without a display: one line and exit code 1, as intro (never a studio running unseen on a
// display-less video driver).
TEST(StudioWithoutDisplay, IsOneLine) {
  const run_result result =
      run_program({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", INTROTOOL_PATH, "studio", "--keys", FIXTURE_KEYS,
                   "--shader", SOURCE_DIR "/visuals/shader.glsl", "--song", FIXTURE_SONG});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "introtool studio: no display available\n");
}

// Arguments and files that cannot work: one line, exit code 2, before any window opens (the
// shader's compile needs the window's GL context, so it is left to the tests above).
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
      {{"extra"}, "'extra' is not a show's folder: it needs keys.txt, shader.glsl and song.txt"},
      {{"tracks", "synth"}, "one folder at most, found 'synth' too"},
      {{"tracks", "--song", "synth/song.txt"}, "a folder excludes --keys, --shader, --song and --new"},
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
  refused({}, "no tracks/keys.txt here: run the studio in a show's folder or the source tree's root");
  refused({"--keys", (fs::path(SOURCE_DIR) / "tracks/keys.txt").string()}, "no visuals/shader.glsl here");
  refused({"--keys", (fs::path(SOURCE_DIR) / "tracks/keys.txt").string(), "--shader",
           (fs::path(SOURCE_DIR) / "visuals/shader.glsl").string()},
          "no synth/song.txt here");
  fs::current_path(started_in);
  fs::remove_all(dir);
}

}  // namespace
