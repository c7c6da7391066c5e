// introtool frame run as a program: refusals of bad arguments without leaving a file, the PNG's
// size and row order, and the play position and row options meeting the show's frame loop.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"
#include "tracks/slot_names.h"

namespace {

namespace fs = std::filesystem;
using tracks::track_slot;

run_result introtool_frame(std::vector<std::string> args) {
  args.insert(args.begin(), {INTROTOOL_PATH, "frame"});
  return run_program(args);
}

// Runs introtool frame with `args`; returns its exit code (-1 if it did not exit normally).
int run_frame(std::vector<std::string> args) { return introtool_frame(std::move(args)).exit_code; }

struct image {
  int width = 0, height = 0;
  bool has_alpha = false;          // the file holds an alpha channel
  std::vector<std::uint8_t> rgba;  // rows top-down, as in the file (alpha 255 when it has none)
  const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

image read_png(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  image out;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return out;
  out.has_alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) return image{};
  out.width = int(png.width);
  out.height = int(png.height);
  return out;
}

std::string slots(std::vector<std::pair<int, float>> changes) {
  float block[show::kUniformSlots] = {};
  for (auto [slot, value] : changes) block[slot] = value;
  std::string text;
  for (float v : block) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

class IntrotoolFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("introtool_frame_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Every number is read by the same strict decimal rule, every option at most once, and every
// refusal is one line (even for a value holding a newline) with exit code 2 and no file.
TEST_F(IntrotoolFrame, RefusesBadArgumentsWithOneLineAndWithoutWritingAFile) {
  const std::string out = (dir_ / "out.png").string();
  const std::string ok_slots = slots({});
  const std::string some_slots = ok_slots.substr(0, ok_slots.rfind(','));  // 32 of the 33
  const std::vector<std::vector<std::string>> cases = {
      {"--row", "-1", out},
      {"--row", "1008.5", out},
      {"--row", "abc", out},
      {"--row", "nan", out},
      {"--row", "inf", out},
      {"--row", "1e400", out},
      {"--row", " 5", out},
      {"--row", "5 ", out},
      {"--row", "+5", out},
      {"--row", "0x10", out},
      {"--row", "5.", out},
      {"--row", ".5", out},
      {"--row", "1e", out},
      {"--row", "1\n2", out},
      {"--row", "", out},
      {"--row"},
      {"--row", "1", "--row", "2", out},
      {"--position", "-5", out},
      {"--position", "38650753", out},
      {"--position", "12x", out},
      {"--position", " 5", out},
      {"--position", "0x10", out},
      {"--position", "1e3", out},
      {"--position", "5.0", out},
      {"--position", "99999999999999999999", out},
      {"--position", "5", "--position", "5", out},
      {"--row", "3", "--position", "5", out},
      {"--row", "3", "--slots", ok_slots, out},
      {out},
      {"--row", "3"},
      {"--row", "3", out, out + "2"},
      {"--row", "3", "--bogus", out},
      {"--row", "3", "--pass", "blur", out},
      {"--row", "3", "--pass", "scene", "--pass", "scene", out},
      {"--row", "3", "--size", "0x36", out},
      {"--row", "3", "--size", "64x", out},
      {"--row", "3", "--size", "64x36x2", out},
      {"--row", "3", "--size", "-64x36", out},
      {"--row", "3", "--size", " 64x36", out},
      {"--row", "3", "--size", "0x40x36", out},
      {"--row", "3", "--size", "9000x10", out},
      {"--row", "3", "--size", "64x36", "--size", "64x36", out},
      {"--slots", "1,2,3", out},
      {"--slots", ok_slots + ",1", out},
      {"--slots", some_slots + ",", out},
      {"--slots", some_slots + ",x", out},
      {"--slots", some_slots + ",nan", out},
      {"--slots", some_slots + ",-inf", out},
      {"--slots", some_slots + ",1e39", out},
      {"--slots", some_slots + ", 1", out},
      {"--row", "3", dir_.string()},
      {"--row", "3", (dir_ / "missing" / "out.png").string()},
      {"--row", "3", out + "/"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += " '" + a + "'";
    const run_result r = introtool_frame(args);
    EXPECT_EQ(r.exit_code, 2) << shown;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
    EXPECT_TRUE(fs::is_empty(dir_)) << shown;
  }
  EXPECT_EQ(run_frame({"--help"}), 0);
}

// Numbers that the strict rule accepts: leading zeros, exponents, and a decimal too small for a
// float, which reads as 0.
TEST_F(IntrotoolFrame, AcceptsEveryPlainDecimal) {
  const fs::path zero = dir_ / "zero.png", tiny = dir_ / "tiny.png", exponent = dir_ / "exponent.png";
  ASSERT_EQ(run_frame({"--row", "0", "--size", "16x9", zero.string()}), 0);
  ASSERT_EQ(run_frame({"--row", "1e-50", "--size", "16x9", tiny.string()}), 0);
  ASSERT_EQ(run_frame({"--row", "0.005e2", "--size", "0016x09", exponent.string()}), 0);
  EXPECT_EQ(read_png(zero).rgba, read_png(tiny).rgba);
  EXPECT_EQ(read_png(exponent).width, 16);
}

// A flat plane seen by a camera tilted in (y, z): rays through the top of the picture meet it
// farther away. With dof#depth 0 the scene pass's alpha is the distance / 4.
TEST_F(IntrotoolFrame, ScenePassRowsRunTopDown) {
  const fs::path out = dir_ / "scene.png";
  ASSERT_EQ(run_frame({"--slots", slots({{tracks::kRowSlot, 1}, {track_slot("cam#yz"), 0.5f}, {track_slot("color#fade"), 1},
                                        {track_slot("fog"), 1.89f}}), "--pass", "scene", "--size",
                       "64x36", out.string()}),
            0);
  const image png = read_png(out);
  ASSERT_EQ(png.width, 64);
  ASSERT_EQ(png.height, 36);
  // The plane z = 0 from (0, 0, -2) turned by 0.5 in (y, z), through pixel column 32.
  auto expected_alpha = [](float uy) {
    const double a = 0.5, ux = (2 * 32.5 - 64) / 36.0;
    const double n = std::sqrt(ux * ux + uy * uy + 1.96);
    const double distance = 2 * std::cos(a) * n / (1.4 * std::cos(a) - uy * std::sin(a));
    return std::min(distance / 4, 1.0) * 255;
  };
  EXPECT_NEAR(png.at(32, 0)[3], expected_alpha(35.0f / 36), 2);    // top row: y = 35.5
  EXPECT_NEAR(png.at(32, 35)[3], expected_alpha(-35.0f / 36), 2);  // bottom row: y = 0.5
}

// Row 0 is the one frame the show presents without depth of field: slot 0 negated is -0. The
// presented picture is opaque RGB, as the viewer sees it; the scene pass keeps its alpha (the
// blur amount), so the two files share their colours.
TEST_F(IntrotoolFrame, RowZeroPresentsTheScenePassAndOnlyTheSceneKeepsAlpha) {
  const fs::path presented = dir_ / "presented.png", scene = dir_ / "scene.png";
  ASSERT_EQ(run_frame({"--row", "0", "--size", "64x36", presented.string()}), 0);
  ASSERT_EQ(run_frame({"--row", "0", "--pass", "scene", "--size", "64x36", scene.string()}), 0);
  image a = read_png(presented), b = read_png(scene);
  ASSERT_EQ(a.width, 64);
  EXPECT_FALSE(a.has_alpha);
  EXPECT_TRUE(b.has_alpha);
  for (std::size_t i = 3; i < b.rgba.size(); i += 4) b.rgba[i] = 255;  // the colours alone
  EXPECT_EQ(a.rgba, b.rgba);
}

// A play position on a row boundary gives that row and its sync record, as --row does.
TEST_F(IntrotoolFrame, PositionAndRowMeet) {
  const fs::path by_position = dir_ / "position.png", by_row = dir_ / "row.png", later = dir_ / "later.png";
  ASSERT_EQ(run_frame({"--position", std::to_string(60 * 38344), "--size", "64x36", by_position.string()}), 0);
  ASSERT_EQ(run_frame({"--row", "60", "--size", "64x36", by_row.string()}), 0);
  ASSERT_EQ(run_frame({"--row", "61", "--size", "64x36", later.string()}), 0);
  const image a = read_png(by_position), b = read_png(by_row), c = read_png(later);
  ASSERT_EQ(a.width, 64);
  EXPECT_EQ(a.rgba, b.rgba);
  EXPECT_NE(a.rgba, c.rgba);
}

// --keys and --shader: the source files themselves give the built-in frame, other keys (one
// holding key per track) give another, and a bad file is refused in one line naming it (and the
// line, for a shader that does not build), exit code 2 and no output.
TEST_F(IntrotoolFrame, AuthorsKeysAndShader) {
  const std::string keys = SOURCE_DIR "/tracks/keys.txt", shader = SOURCE_DIR "/visuals/shader.glsl";
  const fs::path built_in = dir_ / "built_in.png", from_sources = dir_ / "sources.png", edited = dir_ / "edited.png";
  ASSERT_EQ(run_frame({"--row", "402", "--size", "64x36", built_in.string()}), 0);
  ASSERT_EQ(run_frame({"--row", "402", "--size", "64x36", "--keys", keys, "--shader", shader, from_sources.string()}), 0);
  EXPECT_EQ(read_png(built_in).rgba, read_png(from_sources).rgba);

  std::string keys_text;
  for (const std::string_view name : tracks::kTrackNames) keys_text += std::string(name) + " 0 0.5 step\n";
  const fs::path edited_keys = dir_ / "edited_keys.txt";
  std::ofstream(edited_keys) << keys_text;
  ASSERT_EQ(run_frame({"--row", "402", "--size", "64x36", "--keys", edited_keys.string(), edited.string()}), 0);
  EXPECT_NE(read_png(built_in).rgba, read_png(edited).rgba);

  std::ifstream shader_in(shader);
  std::string shader_text((std::istreambuf_iterator<char>(shader_in)), std::istreambuf_iterator<char>());
  // The error's line is counted in the author's file, after the slots' names that come in.
  const std::string broken_line = std::to_string(std::count(shader_text.begin(), shader_text.end(), '\n') + 1);
  const fs::path broken_shader = dir_ / "broken.glsl", broken_keys = dir_ / "broken_keys.txt";
  std::ofstream(broken_shader) << shader_text << "void broken() { undeclared_name = 1; }\n";
  std::ofstream(broken_keys) << keys_text << "zoom 0 1 step\n";  // the line after the last track's
  std::string unsized_text = shader_text;
  unsized_text.replace(unsized_text.find("vec2(1920, 1080)"), 16, "vec2(1920., 1080.)");
  const fs::path unsized_shader = dir_ / "unsized.glsl", nul_shader = dir_ / "nul.glsl", fifo = dir_ / "fifo.glsl";
  std::ofstream(unsized_shader) << unsized_text;
  std::ofstream(nul_shader) << std::string("#version 430\n\0", 14) << shader_text;
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path out = dir_ / "out.png";
  const struct {
    std::vector<std::string> args;
    std::string says;  // part of the one line on stderr
  } refusals[] = {
      {{"--shader", broken_shader.string()},
       broken_shader.string() + ":" + broken_line + ": the shader does not build: `undeclared_name' undeclared"},
      {{"--shader", unsized_shader.string()}, unsized_shader.string() + ": no vec2(1920, 1080), the resolution constant"},
      {{"--shader", nul_shader.string()}, nul_shader.string() + ":2: a NUL byte"},
      {{"--shader", fifo.string()}, "cannot read " + fifo.string() + ": not a regular file"},
      {{"--keys", "/dev/zero"}, "cannot read /dev/zero: not a regular file"},
      {{"--keys", broken_keys.string()},
       broken_keys.string() + ":" + std::to_string(tracks::kTrackNames.size() + 1) +
           ": row 0 of zoom is not after its previous key's row 0"},
      {{"--keys", (dir_ / "missing.txt").string()}, "cannot read " + (dir_ / "missing.txt").string()},
      {{"--shader", dir_.string()}, "cannot read " + dir_.string()},
  };
  for (const auto& r : refusals) {
    std::vector<std::string> args = {"--row", "402", "--size", "64x36"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    args.push_back(out.string());
    const run_result result = introtool_frame(args);
    EXPECT_EQ(result.exit_code, 2) << r.says;
    EXPECT_NE(result.err.find(r.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(out)) << r.says;
  }
}

}  // namespace
