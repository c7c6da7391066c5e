// Small frames of the show pinned by golden digests, as the song is: the credit image at two
// sizes, and both passes at a few rows at 64×36, with the blocks the tools compute. Any
// change to the shader, the passes, the credit glyphs, the tracks or the sync signals that
// moves a pixel value fails here.
//
// llvmpipe compiles the shader for the processor it runs on, and the code it picks (vector
// width, fused multiply-add) changes the last bits of some pixels. The test therefore pins
// llvmpipe to SSE4.1 code, which every x86-64 machine that runs these tests has, so the digests
// hold from one machine to another.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/fnv1a.h"
#include "tests/driver/offscreen_gl.h"
#include "tests/visuals/frame_digest.h"
#include "tools/frame_render.h"
#include "visuals/passes.h"

namespace {

// The frames pinned, in the order of kFrameDigests.
struct pinned_frame {
  float row;
  frame_pass pass;
};
constexpr pinned_frame kFrames[] = {
    {0.0f, frame_pass::scene},     {0.0f, frame_pass::presented},   // row 0: no depth of field
    {134.0f, frame_pass::scene},   {134.0f, frame_pass::presented},  // Julia
    {402.0f, frame_pass::scene},   {402.0f, frame_pass::presented},  // henge
    {671.0f, frame_pass::scene},   {671.0f, frame_pass::presented},  // kaleidoscope
    {1000.5f, frame_pass::scene},  {1000.5f, frame_pass::presented}, // the fade at the end
};
static_assert(std::size(kFrames) == std::size(frame_test::kFrameDigests));
constexpr int kWidth = 64, kHeight = 36;

std::uint64_t framebuffer_digest(int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  passes_read_pixels(rgba.data());
  return fnv1a(std::as_bytes(std::span(rgba)));
}

// The credit image as set-up leaves the framebuffer, before the first draw.
std::uint64_t credit_digest(int width, int height) {
  std::string error;
  EXPECT_TRUE(passes_setup(width, height, error)) << error;
  return framebuffer_digest(width, height);
}

// The header's values, each frame's named by its row and pass (as introtool frame's --row and
// --pass take them), for scripts/renew_digests.sh.
void print_header(const std::vector<std::uint64_t>& credit, const std::vector<std::uint64_t>& frames) {
  std::printf("new digests for tests/visuals/frame_digest.h:\n");
  std::printf("inline constexpr std::uint64_t kCreditDigests[] = {0x%016llxull, 0x%016llxull};  // credit\n",
              static_cast<unsigned long long>(credit[0]), static_cast<unsigned long long>(credit[1]));
  std::printf("inline constexpr std::uint64_t kFrameDigests[] = {\n");
  for (std::size_t i = 0; i < frames.size(); ++i)
    std::printf("    0x%016llxull,  // row %g %s\n", static_cast<unsigned long long>(frames[i]), double(kFrames[i].row),
                kFrames[i].pass == frame_pass::scene ? "scene" : "presented");
  std::printf("};\n");
}

// scripts/renew_digests.sh takes the lines this test prints on a mismatch into tests/visuals/frame_digest.h.
TEST(FrameDigest, SmallFramesMatchTheirGoldenDigests) {
  setenv("GALLIUM_OVERRIDE_CPU_CAPS", "sse4.1", 1);  // before the driver starts
  ASSERT_TRUE(make_offscreen_gl_context());
  const std::vector<std::uint64_t> credit = {credit_digest(show::kWidth, show::kHeight),
                                             credit_digest(kWidth, kHeight)};

  // The set-up at 64×36 stays.
  frame_render_cursor cursor;
  frame_render_song_until(cursor, show::kSongBytes - 1);
  std::vector<std::uint64_t> frames;
  for (const pinned_frame& f : kFrames) {
    passes_draw_frame(frame_render_block_at(cursor, frame_render_time_at_row(f.row)).data(), f.pass);
    frames.push_back(framebuffer_digest(kWidth, kHeight));
  }

  bool same = credit[0] == frame_test::kCreditDigests[0] && credit[1] == frame_test::kCreditDigests[1];
  EXPECT_EQ(credit[0], frame_test::kCreditDigests[0]) << "credit image at 1920x1080";
  EXPECT_EQ(credit[1], frame_test::kCreditDigests[1]) << "credit image at 64x36";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i], frame_test::kFrameDigests[i])
        << "row " << kFrames[i].row << (kFrames[i].pass == frame_pass::scene ? ", scene pass" : ", presented");
    same = same && frames[i] == frame_test::kFrameDigests[i];
  }
  if (!same) print_header(credit, frames);
}

}  // namespace
