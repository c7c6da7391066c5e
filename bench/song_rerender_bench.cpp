// From a save to the new song audible: the time from song_rerender::load to the hand-over of the
// edited song while the player stands at row 100, 500 or 1000 (the worker's state kept there), for
// an edit of the notes at the cursor (one order entry of the pattern being played), of a parameter
// (the kick's decay: a preview from the state kept at the play row; the exact render goes on from
// the checkpoint before the kick's first note, on the generic fast path) and
// of an instrument's units (a unit added to the kick: the render goes on from row 0). Also the
// whole edited song rendered from row 0 on the generic path. And from a note typed to its
// audition ready to be mixed in, with the worker idle or in the middle of a render.
//   build/bench/song_rerender_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/read_text_file.h"
#include "synth/render.h"
#include "synth/song_rerender.h"

namespace {

std::string song_text() {
  std::string text, error;
  if (!read_text_file(SONG_TXT, text, error)) std::fprintf(stderr, "%s\n", error.c_str());
  return text;
}

std::string replaced(std::string text, std::size_t at, const char* from, const char* to) {
  at = text.find(from, at);
  return at == std::string::npos ? text : text.replace(at, std::strlen(from), to);
}

// The order line of the position holding `row`, with the hats' column made to play the melody's
// first pattern: notes that change from that position's first row.
std::string note_edit(const std::string& text, int row) {
  const std::string line = "\n" + std::to_string(row / show::kRowsPerPattern) + " ";
  const std::size_t at = text.find(line, text.find("\norder"));
  std::string edited = text;
  // The fifth column (hats): skip the position and four entries.
  std::size_t p = at + 1;
  for (int skip = 0; skip < 5; ++skip) p = edited.find_first_not_of(' ', edited.find(' ', p));
  const std::size_t end = edited.find(' ', p);
  return edited.replace(p, end - p, "15");
}

std::string parameter_edit(const std::string& text, int) {
  return replaced(text, text.find("instrument 0 kick"), "decay=69", "decay=66");
}

std::string unit_edit(const std::string& text, int) {
  return replaced(text, text.find("instrument 0 kick"), "  mulp\n", "  mulp\n  pan panning=64\n  pop\n");
}

std::string saved(const std::string& name, const std::string& text) {
  const std::string path = "/tmp/song_rerender_bench." + std::to_string(::getpid()) + "." + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The re-renderer the benchmarks share: while it lives, the synthesizer is its worker's.
std::optional<song_rerender>& shared_rerender() {
  static std::optional<song_rerender> r;
  return r;
}

song_rerender& rerender() {
  if (!shared_rerender()) shared_rerender().emplace();
  return *shared_rerender();
}

void wait_idle(const song_rerender& r) {
  while (r.progress().rendering) std::this_thread::yield();
}

void save_to_audible(benchmark::State& state, std::string (*edit)(const std::string&, int)) {
  const int row = int(state.range(0));
  const std::string base = song_text();
  const std::string base_path = saved("base.txt", base);
  const std::string edit_path = saved("edit.txt", edit(base, row));
  song_rerender& r = rerender();
  std::string error;
  int from = 0;
  for (auto _ : state) {
    state.PauseTiming();
    r.set_play_row(show::kRows);
    if (!r.load(base_path, error)) state.SkipWithError(error.c_str());
    wait_idle(r);
    r.set_play_row(row);
    while (r.progress().near_row != row) std::this_thread::yield();  // as once the player has stood there a moment
    const int played = r.progress().songs_played;
    state.ResumeTiming();
    if (!r.load(edit_path, error)) state.SkipWithError(error.c_str());
    while (r.progress().songs_played == played) std::this_thread::yield();
    state.PauseTiming();
    from = r.progress().from_row;
    wait_idle(r);
    state.ResumeTiming();
  }
  char label[48];
  std::snprintf(label, sizeof label, "rendered from row %d", from);
  state.SetLabel(label);
}

void BM_note_edit_audible(benchmark::State& state) { save_to_audible(state, note_edit); }
void BM_parameter_edit_audible(benchmark::State& state) { save_to_audible(state, parameter_edit); }
void BM_unit_edit_audible(benchmark::State& state) { save_to_audible(state, unit_edit); }

// From song_rerender::audition to the audition rendered (the kick's note 40 alone, about 1.1 s),
// the worker idle (0) or rendering a unit edit from row 0 (1).
void BM_audition_rendered(benchmark::State& state) {
  const std::string base_path = saved("base.txt", song_text());
  const std::string edit_path = saved("edit.txt", unit_edit(song_text(), 0));
  song_rerender& r = rerender();
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    r.set_play_row(show::kRows);
    if (!r.load(base_path, error)) state.SkipWithError(error.c_str());
    wait_idle(r);
    if (state.range(0) == 1 && !r.load(edit_path, error)) state.SkipWithError(error.c_str());
    const int auditions = r.progress().auditions;
    state.ResumeTiming();
    r.audition(0, 40);
    while (r.progress().auditions == auditions) std::this_thread::yield();
    state.PauseTiming();
    wait_idle(r);
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 1 ? "while rendering" : "worker idle");
}

// The edited song, whose patch is not the built-in one's, rendered whole: the generic fast path.
void BM_whole_song_generic(benchmark::State& state) {
  song_text::song_file song;
  std::string error;
  if (!song_text::parse_song(parameter_edit(song_text(), 0), "edit", song, error)) state.SkipWithError(error.c_str());
  std::vector<float> sound(std::size_t(show::kRows) * show::kFramesPerRow * show::kChannels);
  std::vector<float> sync(std::size_t(show::kSyncRecords) * show::kSyncUnits);
  const vx::song s = song.song();
  shared_rerender().reset();  // the synthesizer is this thread's
  for (auto _ : state) {
    vx::begin_song(s, sound.data(), sync.data(), sync.size());
    vx::render_rows(show::kRows);
  }
  state.SetLabel(vx::song_frame_path() == vx::frame_path::generic ? "generic path" : "NOT the generic path");
}

}  // namespace

BENCHMARK(BM_note_edit_audible)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_parameter_edit_audible)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_unit_edit_audible)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_audition_rendered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_whole_song_generic)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
