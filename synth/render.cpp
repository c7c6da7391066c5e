// The song renderer and note triggering.
#include "synth/render.h"

#include <atomic>
#include <cstring>

#include "synth/fast_engine.h"
#include "synth/object_pages.h"
#include "synth/song_engine.h"
#include "synth/soundbuf_writer.h"
#include "synth/render_state.h"
#include "synth/vm.h"
#include "tracks/syncbuf_writer.h"

namespace vx {

// On Linux aligned to 2 MiB and backed by huge pages where the kernel allows (object_pages.h):
// the 36 delay rings lie 262,156 bytes apart, so with 4 KiB pages their cache sets depend on
// where the pages land, and the render time varied by half from run to run.
alignas(kObjectAlignment) float synth_object[kObjectFloats];
render_state rendering;

namespace {

frame_path current_path = frame_path::interpreter;

// The one place where the engine asked for and the song decide how frames are run.
frame_path choose_frame_path(const vx::song& song, vx::engine engine) {
  if (engine == vx::engine::reference || !fast_begin(song)) return frame_path::interpreter;
  return engine == vx::engine::fast && song_engine_plays(song) ? frame_path::specialised : frame_path::generic;
}

void store_relaxed(float* to, float v) { std::atomic_ref<float>(*to).store(v, std::memory_order_relaxed); }

}  // namespace

void update_voices(int row) {
  const vx::song& song = *rendering.song;
  const int tracks = song.track_count < kVoiceSlots ? song.track_count : kVoiceSlots;
  for (int t = 0; t < tracks; ++t) {
    const std::uint8_t code = note_code(song, t, row);
    float* const voice = voice_base(t);
    if (code == kNoteHold) continue;
    if (code == kNoteRelease) {
      store_int(voice + kSustainWord, 0);
      continue;
    }
    store_int(voice + kNoteWord, code);
    store_int(voice + kSustainWord, code);
    std::memset(voice + kNoteClearedFloat, 0, (kVoiceFloats - kNoteClearedFloat) * sizeof(float));
    if (current_path != frame_path::interpreter) fast_voice_reset(t);
  }
}

void begin_song(const vx::song& song, float* sound, float* sync, std::size_t sync_floats,
                vx::engine engine) {
  advise_object_pages(synth_object, sizeof synth_object);
  std::memset(synth_object, 0, sizeof synth_object);
  rendering = render_state{};
  rendering.song = &song;
  rendering.sound_begin = rendering.out_ptr = sound;
  rendering.sync_begin = rendering.sync_ptr = sync;
  rendering.sync_end = sync + sync_floats;
  rendering.noise_state = 1;
  current_path = choose_frame_path(song, engine);
}

frame_path song_frame_path() { return current_path; }

namespace {

// The render loop; run_frame() runs the patch for one frame.
template <class frame_runner>
int render_rows_with(int count, frame_runner run_frame) {
  render_state& rs = rendering;
  float* const outputs = synth_object + kOutputsFloat;
  int done = 0;
  for (; done < count && rs.row < rs.song->rows; ++done, ++rs.row) {
    update_voices(rs.row);
    for (rs.row_sample = 0; rs.row_sample < rs.song->frames_per_row; ++rs.row_sample) {
      run_frame();
      store_relaxed(rs.out_ptr, outputs[0]);
      store_relaxed(rs.out_ptr + 1, outputs[1]);
      rs.out_ptr += 2;
      outputs[0] = 0.0f;
      outputs[1] = 0.0f;
      ++rs.sample_counter;
    }
  }
  return done;
}

}  // namespace

int render_rows(int count) {
  return render_rows_with(count, [] {
    switch (current_path) {
      case frame_path::interpreter: run_vm(); break;
      case frame_path::generic: fast_run_frame(rendering.sample_counter); break;
      case frame_path::specialised: song_engine_frame(rendering.sample_counter); break;
    }
  });
}

unit_place render_rows_watched(int count) {
  unit_place first;
  render_rows_with(count, [&first] {
    const unit_place at = run_vm_watched();
    if (first.voice < 0) first = at;
  });
  return first;
}

void begin_show_song(const vx::song& song, vx::engine engine) {
  const std::span<float> sync = syncbuf_writer();
  begin_song(song, soundbuf_writer().data(), sync.data(), sync.size(), engine);
}

void begin_builtin_song(vx::engine engine) { begin_show_song(builtin_song(), engine); }

void render_song() {
  begin_builtin_song();
  render_rows(show::kRows);
}

std::span<const float> state_words() { return synth_object; }
std::uint32_t noise_state() { return rendering.noise_state; }
std::uint32_t frames_rendered() { return rendering.sample_counter; }
int voice_rest_level(int voice) { return current_path == frame_path::interpreter ? 0 : fast_rest_level(voice); }

}  // namespace vx
