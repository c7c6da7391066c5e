// Tiny songs for the synthesizer's tests: the song's unit builders, an arrangement from
// per-track note codes, and renders with either engine.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "synth/render.h"
#include "tests/synth/song_build.h"
#include "synth/song.h"
#include "synth/synth_object.h"

namespace synth_test {

// The song's own unit builders, target words and flags bytes.
using unit = song_build::patch_unit;
using song_build::addp;
using song_build::envelope;
using song_build::filter;
using song_build::global_port;
using song_build::in;
using song_build::kConsume;
using song_build::kLfo;
using song_build::kPulse;
using song_build::kSine;
using song_build::kTrisaw;
using song_build::loadnote;
using song_build::local_port;
using song_build::mulp;
using song_build::noise;
using song_build::oscillator;
using song_build::out;
using song_build::outaux;
using song_build::pan;
using song_build::pop;
using song_build::send;
inline unit sync_unit() { return song_build::sync(); }
// A delay given its count byte as it stands in the operand stream.
inline unit delay(int pregain, int dry, int feedback, int damp, int index, int count) {
  return song_build::unit(vx::kDelay, {pregain, dry, feedback, damp, index, count});
}
inline constexpr int kLow = vx::kLowPass, kBand = vx::kBandPass, kHigh = vx::kHighPass;

// A song of the given voice programs; track t plays codes[t], one code per row.
struct tiny_song {
  std::vector<std::uint8_t> opcodes, operands, tracks, patterns;
  std::vector<std::uint16_t> delay_times;
  vx::song song;

  tiny_song(const std::vector<std::vector<unit>>& voices, std::vector<std::vector<std::uint8_t>> codes = {},
            int frames_per_row = 1, int rows = -1, std::vector<std::uint16_t> times = std::vector<std::uint16_t>(32, 100))
      : delay_times(std::move(times)) {
    song_build::patch_streams streams = song_build::stream_vectors(voices);
    opcodes = std::move(streams.opcodes);
    operands = std::move(streams.operands);
    std::size_t longest = 1;
    for (const auto& c : codes) longest = std::max(longest, c.size());
    const int positions = int((longest + 15) / 16);
    patterns.assign(16, 0);  // pattern 0: silence
    for (const auto& c : codes) {
      for (int p = 0; p < positions; ++p) {
        std::vector<std::uint8_t> rows16(16);
        for (int r = 0; r < 16; ++r) {
          const std::size_t at = std::size_t(p) * 16 + r;
          rows16[r] = at < c.size() ? c[at] : 1;
        }
        std::size_t k = 0;  // an equal pattern is shared
        while (k * 16 < patterns.size() && !std::equal(rows16.begin(), rows16.end(), patterns.begin() + k * 16)) ++k;
        if (k * 16 == patterns.size()) patterns.insert(patterns.end(), rows16.begin(), rows16.end());
        tracks.push_back(std::uint8_t(k));
      }
    }
    song.patch_opcodes = opcodes;
    song.patch_operands = operands;
    song.delay_times = delay_times;
    song.tracks = tracks;
    song.patterns = patterns;
    song.voices = int(voices.size());
    song.track_count = int(codes.size());
    song.order_positions = positions;
    song.frames_per_row = frames_per_row;
    song.rows = rows >= 0 ? rows : positions * 16;
  }
  tiny_song(const tiny_song&) = delete;
};

// The sound (two floats a frame) and sync values of a whole render.
struct rendering {
  std::vector<float> sound;
  std::vector<float> sync;
};

inline rendering render(const vx::song& song, vx::engine engine, std::size_t sync_floats = 64) {
  rendering r;
  r.sound.assign(std::size_t(song.rows) * song.frames_per_row * 2 + 16, -1.0f);  // past the end: -1
  r.sync.assign(sync_floats, 0.0f);
  vx::begin_song(song, r.sound.data(), r.sync.data(), r.sync.size(), engine);
  vx::render_rows(song.rows);
  return r;
}

// Renders the song with the interpreter and with the fast engine, which must run it on its
// generic path; both must give the same frames and sync values, which are returned.
inline rendering render_both(const vx::song& song) {
  rendering a = render(song, vx::engine::reference);
  const rendering b = render(song, vx::engine::fast);
  EXPECT_EQ(vx::song_frame_path(), vx::frame_path::generic) << "the fast engine left the song to the interpreter";
  EXPECT_EQ(a.sound, b.sound);
  EXPECT_EQ(a.sync, b.sync);
  return a;
}

inline const vx::engine kEngines[] = {vx::engine::reference, vx::engine::fast};
inline const char* engine_name(vx::engine e) { return e == vx::engine::reference ? "reference" : "fast"; }

// The synthesizer's state block as it stands, read-only.
inline const float& state_word(std::size_t at) { return vx::state_words()[at]; }
// The float at a voice's unit work area word (state slot 0-7, port 8-15).
inline const float& work_word(int voice, int unit, int word) {
  return state_word(vx::voice_offset(voice) + std::size_t(unit + 1) * vx::kBlockFloats + word);
}
// Line record r of the delay workspace.
inline const float* line_record(int r) { return &state_word(vx::line_offset(r)); }

}  // namespace synth_test
