// The song renderer: note triggering once per row, the patch run once per sample frame, the
// frame's output pair appended to the sound buffer. The body of the synthesizer thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "synth/song.h"

namespace vx {

// The engine a song is begun with; all give the same output to the bit (synth/README.md).
enum class engine {
  reference,  // the plain interpreter: decodes the patch bytes at every frame
  generic,    // the patch decoded once, resting voices reduced; the interpreter for a patch
              // outside the fast engine's limits
  fast,       // as generic, but the built-in song runs on code specialised for it
};

// How each frame of the begun song is run, chosen once by begin_song.
enum class frame_path { interpreter, generic, specialised };

// Renders the built-in song into the sound buffer (soundbuf.h) and the sync buffer
// (tracks/syncbuf.h), with relaxed atomic 32-bit stores, then returns.
void render_song();

// begin_song for the built-in song, into the sound buffer and the sync buffer.
void begin_builtin_song(vx::engine engine = vx::engine::fast);

// begin_song for `song` (its dimensions the show's), into the sound buffer and the sync buffer.
void begin_show_song(const vx::song& song, vx::engine engine = vx::engine::fast);

// Starts a song from its first frame: clears synth_object and the render state. The sound goes
// to sound (room for rows × frames_per_row × 2 floats), the sync values to sync (sync_floats).
void begin_song(const vx::song& song, float* sound, float* sync, std::size_t sync_floats,
                vx::engine engine = vx::engine::fast);

// The frame path of the begun song.
frame_path song_frame_path();

// Renders up to count further rows of the begun song; returns the number rendered.
int render_rows(int count);

// A unit of the patch: its voice and its index in the voice's program; -1 for none.
struct unit_place {
  int voice = -1;
  int unit = -1;
};

// render_rows for a song begun with vx::engine::reference, every unit watched as it runs
// (run_vm_watched): returns the first unit after which a value is not finite, or none.
unit_place render_rows_watched(int count);

// Applies the note codes of one row to voices 0 .. track_count-1.
void update_voices(int row);

// The synthesizer's state, read-only, as it stands between calls: the state block (its layout in
// synth_object.h), the noise state all noise units share, the frames rendered since the song
// began, and a voice's rest level on the fast engine (0, awake, on the interpreter).
std::span<const float> state_words();
std::uint32_t noise_state();
std::uint32_t frames_rendered();
int voice_rest_level(int voice);

}  // namespace vx
