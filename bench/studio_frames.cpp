// Frames of introtool studio's window at 480×270: the interface alone over an unchanged
// picture (a cursor move across tracks, a status change), and a frame whose picture is computed
// again (the row changed), with the track grid shown and hidden. Needs a display
// (bench/studio_frames.sh runs it under its own Xvfb).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>

#include "studio/studio_audio.h"
#include "studio/studio_frame.h"

namespace {

studio_session* session;

// Each frame at the row `row`, or, with `new_picture`, at that row and the next by turns.
void frames(benchmark::State& state, bool grid, bool new_picture) {
  session->show_grid = grid;
  studio_frame_rate rate;
  std::string error;
  const int row = play_whole_row(session->play);
  int turn = 0;
  for (auto _ : state) {
    if (new_picture) play_seek_row(session->play, row + (turn ^= 1));
    grid_asks asked;
    if (!studio_frame_draw(*session, rate, asked, error)) state.SkipWithError(error.c_str());
  }
  play_seek_row(session->play, row);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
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
  benchmark::RegisterBenchmark("studio_frame/interface_over_the_last_picture", frames, true, false)->UseRealTime()->MinTime(3);
  benchmark::RegisterBenchmark("studio_frame/new_picture_grid_shown", frames, true, true)->UseRealTime()->MinTime(3);
  benchmark::RegisterBenchmark("studio_frame/new_picture_grid_hidden", frames, false, true)->UseRealTime()->MinTime(3);
  benchmark::RunSpecifiedBenchmarks();
  studio_frame_close(true);
  return 0;
}
