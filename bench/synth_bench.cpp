// Renders the whole built-in song (4,831,344 frames, 109.55 s of audio; the real-time factor is
// 109.55 s over the time shown) on one thread, on each frame path: the fast engine's code
// specialised for the song, its generic path, and the interpreter,
// and labels each run with a digest of the sound and sync buffers so that a faster build can
// be checked to produce the same bits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <cstdio>
#include <cstring>

#include "synth/render.h"
#include "synth/soundbuf.h"
#include "tracks/syncbuf.h"

namespace {

// FNV-1a over the bytes of the song's sound and of the sync buffer.
std::uint64_t digest() {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(soundbuf, show::kSongBytes);
  mix(syncbuf, sizeof syncbuf);
  return h;
}

void render_song(benchmark::State& state, vx::engine engine) {
  for (auto _ : state) {
    vx::begin_builtin_song(engine);
    vx::render_rows(show::kRows);
    benchmark::ClobberMemory();
  }
  char label[40];
  std::snprintf(label, sizeof label, "digest %016llx", (unsigned long long)digest());
  state.SetLabel(label);
}

void BM_song_fast(benchmark::State& state) { render_song(state, vx::engine::fast); }
void BM_song_generic(benchmark::State& state) { render_song(state, vx::engine::generic); }
void BM_song_reference(benchmark::State& state) { render_song(state, vx::engine::reference); }

}  // namespace

// The machine may be shared: the minimum over repetitions is the figure to compare.
BENCHMARK(BM_song_fast)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_song_generic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_song_reference)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
