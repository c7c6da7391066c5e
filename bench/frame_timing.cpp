// Seconds per full-size frame of the show on the current GL driver: the shader's compile and
// link (with the driver's code generation at first use), and the scene pass and the
// depth-of-field pass separately at three rows of the show (Julia, henge and kaleidoscope).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/show_constants.h"
#include "tracks/slot_names.h"
#include "tools/frame_render.h"
#include "visuals/passes.h"
#include "visuals/shader.h"

namespace {

constexpr float kRows[] = {134, 402, 671};

// Runs `draw` with drawing limited to one pixel, so that timings leave out the driver's code
// generation for the program and state it draws with.
template <typename Draw>
void on_one_pixel(Draw draw) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  draw();
  glFinish();
  glDisable(GL_SCISSOR_TEST);
}

void block_at_row(float row, float* block) {
  frame_render_cursor cursor;  // the song is rendered by ready()
  const uniform_block at_row = frame_render_block_at(cursor, frame_render_time_at_row(row));
  std::copy(at_row.begin(), at_row.end(), block);
}

// The offscreen context at the show's resolution, the song rendered through the last row timed.
bool ready() {
  static const bool ok = [] {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);  // measure real compiles
    std::string error;
    if (frame_render_open(show::kWidth, show::kHeight, nullptr, error) != frame_render_open_result::opened) {
      std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
      return false;
    }
    frame_render_cursor cursor;
    frame_render_song_until(cursor, frame_render_time_at_row(kRows[2]).position);
    float block[show::kUniformSlots];
    block_at_row(kRows[0], block);
    on_one_pixel([&] { passes_draw_frame(block, frame_pass::presented); });
    return true;
  }();
  return ok;
}

void BM_ShaderCompileLink(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no GL context");
  for (auto _ : state) {
    const GLuint program = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // The driver generates the program's code at its first use.
    glUseProgram(program);
    on_one_pixel([] { glRects(-1, -1, 1, 1); });
    if (!linked) return state.SkipWithError("the shader does not link");
    glDeleteProgram(program);
  }
}
BENCHMARK(BM_ShaderCompileLink)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ScenePass(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no GL context");
  float block[show::kUniformSlots];
  block_at_row(kRows[state.range(0)], block);
  for (auto _ : state) {
    passes_draw_scene(block);
    glFinish();
  }
  state.SetLabel("row " + std::to_string(int(kRows[state.range(0)])));
}
BENCHMARK(BM_ScenePass)->DenseRange(0, 2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_DepthOfFieldPass(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no GL context");
  float block[show::kUniformSlots];
  block_at_row(kRows[state.range(0)], block);
  passes_draw_scene(block);
  glFinish();
  // Each round copies the framebuffer into the scene texture and blurs it: after the first
  // round it blurs its own output, at the same cost.
  for (auto _ : state) {
    passes_draw_depth_of_field();
    glFinish();
  }
  state.SetLabel("row " + std::to_string(int(kRows[state.range(0)])));
}
BENCHMARK(BM_DepthOfFieldPass)->DenseRange(0, 2)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
