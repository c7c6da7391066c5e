// One iteration of the show's frame loop against fakes: a clock that returns a chosen play
// position, a display that keeps what it is given to present, no input, and a recorder of the
// uniform uploads (glUniform1fv, passed on to the driver). The uploads must be the block that
// the tools compute for that position, then the same with slot 0 negated, and each presented
// frame the tools' frame for the position read one iteration earlier.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/show_constants.h"
#include "tracks/slot_names.h"
#include "driver/audio.h"
#include "driver/display.h"
#include "driver/frame_loop.h"
#include "driver/input.h"
#include "driver/show_exit.h"
#include "tests/driver/offscreen_gl.h"
#include "tools/frame_render.h"
#include "visuals/passes.h"

namespace {

constexpr int kWidth = 64, kHeight = 36;

struct upload {
  GLint location;
  std::vector<float> values;
};

struct {
  std::uint32_t position;
  bool end_requested;
  std::vector<upload> uploads;
  std::vector<std::vector<std::uint8_t>> presented;
} fake;

std::vector<std::uint8_t> framebuffer_pixels() {
  std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
  passes_read_pixels(rgba.data());
  return rgba;
}

}  // namespace

// The fakes of the platform layer.
std::uint32_t audio_play_position() { return fake.position; }
bool display_present(unsigned framebuffer) {
  EXPECT_EQ(framebuffer, passes_framebuffer());
  fake.presented.push_back(framebuffer_pixels());
  return true;
}
void input_poll() {}
bool input_end_requested() { return fake.end_requested; }
void show_exit(int) { std::abort(); }  // only run_frame_loop calls it, and the test does not
void show_exit_fail(const std::string&) { std::abort(); }  // nor is the fake window ever lost

// The recorder: the visuals library's uploads land here, then go on to the driver.
extern "C" void glUniform1fv(GLint location, GLsizei count, const GLfloat* value) {
  fake.uploads.push_back({location, std::vector<float>(value, value + count)});
  using uniform1fv = void (*)(GLint, GLsizei, const GLfloat*);
  static const auto driver = reinterpret_cast<uniform1fv>(dlsym(RTLD_NEXT, "glUniform1fv"));
  driver(location, count, value);
}

namespace {

bool same_bits(const std::vector<float>& a, const float* b) {
  return a.size() == std::size_t(show::kUniformSlots) && std::memcmp(a.data(), b, a.size() * sizeof(float)) == 0;
}

TEST(FrameLoop, EachIterationUploadsTheToolsBlockThenItsNegationAndPresentsTheFrameBefore) {
  ASSERT_TRUE(make_offscreen_gl_context());
  std::string error;
  ASSERT_TRUE(passes_setup(kWidth, kHeight, error)) << error;
  frame_render_cursor tools;
  frame_render_song_until(tools, show::kSongBytes - 1);

  // Play positions in bytes, whole frames, as the clock gives them; the last is the song's end.
  const std::uint32_t positions[] = {8 * 1234567, 8 * 2345678, 8 * 3456789, show::kSongBytes};
  std::vector<std::uint8_t> white(std::size_t(kWidth) * kHeight * 4, 255);
  std::vector<std::uint8_t> expected_presented = white;  // the first iteration presents white
  for (std::uint32_t position : positions) {
    SCOPED_TRACE(testing::Message() << "play position " << position);
    fake.position = position;
    fake.uploads.clear();
    fake.presented.clear();
    const bool go_on = frame_loop_iteration();
    EXPECT_EQ(go_on, position < show::kSongBytes);

    ASSERT_EQ(fake.presented.size(), 1u);
    EXPECT_EQ(fake.presented[0], expected_presented);

    uniform_block block = frame_render_block_at(tools, frame_render_time_at_position(position));
    ASSERT_EQ(fake.uploads.size(), 2u);
    EXPECT_EQ(fake.uploads[0].location, 2);
    EXPECT_TRUE(same_bits(fake.uploads[0].values, block.data())) << "the scene pass's block";
    EXPECT_EQ(fake.uploads[1].location, 2);
    block[0] = -block[0];
    EXPECT_TRUE(same_bits(fake.uploads[1].values, block.data())) << "the depth-of-field pass's block";
    EXPECT_LT(fake.uploads[1].values[0], 0.0f);

    // What the next iteration presents: the tools' presented frame for this position.
    block[0] = -block[0];
    passes_draw_frame(block.data(), frame_pass::presented);
    expected_presented = framebuffer_pixels();
    passes_draw_scene(block.data());  // the state the iteration left, as it left it
    fake.uploads.clear();
  }
}

TEST(FrameLoop, EscapeOrACloseRequestEndsTheLoop) {
  ASSERT_TRUE(make_offscreen_gl_context());
  std::string error;
  ASSERT_TRUE(passes_setup(kWidth, kHeight, error)) << error;
  fake.position = 0;
  fake.end_requested = false;
  EXPECT_TRUE(frame_loop_iteration());
  fake.end_requested = true;
  EXPECT_FALSE(frame_loop_iteration());
}

}  // namespace
