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

// On Linux aligned to 2 MiB and backed by huge pages where the kernel allows (object_pages.h):
// the 36 delay rings lie 262,156 bytes apart, so with 4 KiB pages their cache sets depend on
// where the pages land, and the render time varied by half from run to run.
alignas(kObjectAlignment) float synth_object[vx::kObjectFloats];
vx_render_state render_state;

namespace {

vx_frame_path current_path = vx_frame_path::interpreter;

// The one place where the engine asked for and the song decide how frames are run.
vx_frame_path choose_frame_path(const vx_song& song, vx_engine engine) {
  if (engine == vx_engine::reference || !vx_fast_begin(song)) return vx_frame_path::interpreter;
  return engine == vx_engine::fast && vx_song_engine_plays(song) ? vx_frame_path::specialised
                                                                 : vx_frame_path::generic;
}

void store_relaxed(float* to, float v) { std::atomic_ref<float>(*to).store(v, std::memory_order_relaxed); }

}  // namespace

void vx_update_voices(int row) {
  const vx_song& song = *render_state.song;
  const int tracks = song.track_count < vx::kVoiceSlots ? song.track_count : vx::kVoiceSlots;
  for (int t = 0; t < tracks; ++t) {
    const std::uint8_t code = vx::note_code(song, t, row);
    float* const voice = vx::voice_base(t);
    if (code == vx::kNoteHold) continue;
    if (code == vx::kNoteRelease) {
      vx::store_int(voice + vx::kSustainWord, 0);
      continue;
    }
    vx::store_int(voice + vx::kNoteWord, code);
    vx::store_int(voice + vx::kSustainWord, code);
    std::memset(voice + vx::kNoteClearedFloat, 0, (vx::kVoiceFloats - vx::kNoteClearedFloat) * sizeof(float));
    if (current_path != vx_frame_path::interpreter) vx_fast_voice_reset(t);
  }
}

void vx_begin_song(const vx_song& song, float* sound, float* sync, std::size_t sync_floats,
                   vx_engine engine) {
  vx_advise_object_pages(synth_object, sizeof synth_object);
  std::memset(synth_object, 0, sizeof synth_object);
  render_state = vx_render_state{};
  render_state.song = &song;
  render_state.sound_begin = render_state.out_ptr = sound;
  render_state.sync_begin = render_state.sync_ptr = sync;
  render_state.sync_end = sync + sync_floats;
  render_state.noise_state = 1;
  current_path = choose_frame_path(song, engine);
}

vx_frame_path vx_song_frame_path() { return current_path; }

namespace {

// The render loop; run_frame() runs the patch for one frame.
template <class frame_runner>
int render_rows(int count, frame_runner run_frame) {
  vx_render_state& rs = render_state;
  float* const outputs = synth_object + vx::kOutputsFloat;
  int done = 0;
  for (; done < count && rs.row < rs.song->rows; ++done, ++rs.row) {
    vx_update_voices(rs.row);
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

int vx_render_rows(int count) {
  return render_rows(count, [] {
    switch (current_path) {
      case vx_frame_path::interpreter: vx_run_vm(); break;
      case vx_frame_path::generic: vx_fast_run_frame(render_state.sample_counter); break;
      case vx_frame_path::specialised: vx_song_engine_frame(render_state.sample_counter); break;
    }
  });
}

vx_unit_place vx_render_rows_watched(int count) {
  vx_unit_place first;
  render_rows(count, [&first] {
    const vx_unit_place at = vx_run_vm_watched();
    if (first.voice < 0) first = at;
  });
  return first;
}

void vx_begin_show_song(const vx_song& song, vx_engine engine) {
  const std::span<float> sync = syncbuf_writer();
  vx_begin_song(song, soundbuf_writer().data(), sync.data(), sync.size(), engine);
}

void vx_begin_builtin_song(vx_engine engine) { vx_begin_show_song(vx_builtin_song(), engine); }

void vx_render_song() {
  vx_begin_builtin_song();
  vx_render_rows(show::kRows);
}

std::span<const float> vx_state_words() { return synth_object; }
std::uint32_t vx_noise_state() { return render_state.noise_state; }
std::uint32_t vx_frames_rendered() { return render_state.sample_counter; }
int vx_rest_level(int voice) { return current_path == vx_frame_path::interpreter ? 0 : vx_fast_rest_level(voice); }
