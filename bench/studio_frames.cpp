// Frames of introtool studio's window at 480×270: the interface alone over an unchanged
// picture (a cursor move across tracks, a status change), and a frame whose picture is computed
// again (the row changed), with the track grid shown and hidden, and at the preview's smaller
// scales; `picture_ms` is what the picture alone cost (its passes until finished). Needs a
// display (bench/studio_frames.sh runs it under its own Xvfb).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>

#include "studio/studio_audio.h"
#include "studio/studio_frame.h"

namespace {

studio_session* session;

// Each frame at the row where the last one was, or, with `new_picture`, at the next row and
// that one by turns (each frame a new picture); the picture at 1/scale of its size.
void frames(benchmark::State& state, bool grid, bool new_picture, int scale) {
  session->show_grid = grid;
  session->preview.fixed = scale;
  studio_frame_rate rate;
  std::string error;
  const int row = play_whole_row(session->play);
  double picture_ms = 0;
  const int pictures = session->pictures;
  for (auto _ : state) {
    if (new_picture) play_seek_row(session->play, play_whole_row(session->play) == row ? row + 1 : row);
    grid_asks asked;
    const int before = session->pictures;
    if (!studio_frame_draw(*session, rate, asked, error)) state.SkipWithError(error.c_str());
    if (session->pictures > before) picture_ms += session->preview.full_cost_ms / double(scale * scale);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  const int computed = session->pictures - pictures;
  state.counters["pictures"] = computed;
  if (computed > 0) state.counters["picture_ms"] = picture_ms / double(computed);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  studio_options options;
  options.keys_path = SOURCE_DIR "/tracks/keys.txt";
  options.shader_path = SOURCE_DIR "/visuals/shader.glsl";
  options.song_path = SOURCE_DIR "/synth/song.txt";
  options.row = 671;  // the kaleidoscope: the cheapest of the show's scenes, so the grid weighs most
  options.paused = true;
  studio_session s(options);
  std::string error;
  if (!session_read_files(s, error)) return std::fprintf(stderr, "studio_frames: %s\n", error.c_str()), 1;
  // The whole song rendered first, so that its levels are drawn and no render runs beside the frames.
  while (!s.song.levels_whole) {
    studio_song_follow(s.song, int(options.row));
    std::this_thread::yield();
  }
  if (studio_frame_open(s, error) != studio_open_result::opened) {
    std::fprintf(stderr, "studio_frames: %s\n", error.c_str());
    studio_frame_close(false);
    return 1;
  }
  s.play = studio_play_from(options, kStudioAudioDevice);
  session = &s;
  // The first picture, with the driver's code generation, before any is measured.
  studio_frame_rate first_rate;
  grid_asks asked;
  if (!studio_frame_draw(s, first_rate, asked, error))
    return std::fprintf(stderr, "studio_frames: %s\n", error.c_str()), 1;
  benchmark::RegisterBenchmark("studio_frame/interface_over_the_last_picture", frames, true, false, 1)->UseRealTime()->MinTime(3);
  for (const int scale : kPreviewScales)
    benchmark::RegisterBenchmark(("studio_frame/new_picture_grid_shown/1:" + std::to_string(scale)).c_str(), frames, true,
                                 true, scale)
        ->UseRealTime()
        ->MinTime(3);
  benchmark::RegisterBenchmark("studio_frame/new_picture_grid_hidden", frames, false, true, 1)->UseRealTime()->MinTime(3);
  benchmark::RunSpecifiedBenchmarks();
  studio_frame_close(true);
  return 0;
}
